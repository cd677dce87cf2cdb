/*
 * Keeps the named looks as SDL textures: get returns one already uploaded, or paints it, or cuts
 * it from a picture file, and otherwise falls back to a placeholder. Painted looks go from painter
 * to packed texels to upload, and paintAhead does the painting part on up to two threads while
 * uploads stay on the calling thread. Pictures go through a cache of one decoded file, which
 * endFrame empties. Textures are owned by their look unless it is marked borrowed, in which case
 * they belong to the placeholder.
 */
#include "platform/sdl/look_library.h"

#include <algorithm>
#include <cmath>
#include <atomic>
#include <cstdio>
#include <thread>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "platform/core/image_download.h"
#include "platform/core/log.h"
#include "platform/core/picture_header.h"
#include "platform/core/text_file.h"

namespace ef {

// With 4 frames at 10 a second, 0.55 s gives index 5: frame 1 when looping, the last frame, 3,
// when not. Negative times count as 0, since a negative remainder would index outside the list.
SDL_Texture* LookTextures::frameAt(double seconds) const {
    if (frames.size() <= 1 || fps <= 0) return frames.empty() ? nullptr : frames[0];
    auto n = static_cast<long long>(frames.size());
    auto i = static_cast<long long>(std::floor(std::max(0.0, seconds) * fps));
    return frames[static_cast<size_t>(loop ? i % n : std::min(i, n - 1))];
}

// The clamp matters at the end: with 4 frames 0.5 gives frame 2, while 1.0 gives 4 and is brought
// back to 3.
SDL_Texture* LookTextures::frameAtFraction(double fraction) const {
    if (frames.empty()) return nullptr;
    auto n = static_cast<long long>(frames.size());
    auto i = static_cast<long long>(std::floor(fraction * static_cast<double>(n)));
    return frames[static_cast<size_t>(std::clamp(i, 0LL, n - 1))];
}

namespace {

// Takes the spec as an rvalue because it empties the images as it goes.
PackedLook pack(LookSpec&& spec) {
    PackedLook out;
    out.fit = spec.fit;
    out.fps = spec.fps;
    out.loop = spec.loop;
    out.slice = spec.slice;
    out.additive = spec.additive;
    auto pictures = [](std::vector<paint::Image>& images, std::vector<PackedLook::Picture>& to) {
        for (paint::Image& img : images) {
            to.push_back({img.width(), img.height(), img.argb()});
            img = paint::Image(0, 0);  // the painting is four times the texels: let it go at once
        }
    };
    pictures(spec.frames, out.frames);
    pictures(spec.top, out.top);
    return out;
}

}  // namespace

LookPainting::LookPainting() : painters_(allLookPainters()) {}

// The name must be one the painters know; get checks that with has first. paintAhead calls this
// from two threads at once, so it must not change shared state.
PackedLook LookPainting::paint(const std::string& name) const {
    return pack(painters_.at(name)());
}

LookLibrary::LookLibrary(SDL_Renderer* renderer, std::shared_ptr<LookPainting> painting)
    : renderer_(renderer), painting_(painting ? std::move(painting) : std::make_shared<LookPainting>()) {
    // Made up front so that get has something to return whatever goes wrong later.
    placeholder_ = upload(pack(placeholderLook()));
    // The checker stays crisp when stretched.
    SDL_SetTextureScaleMode(placeholder_.frames[0], SDL_ScaleModeNearest);
}

// Must run while the renderer still exists, since SDL frees a renderer's textures along with it.
LookLibrary::~LookLibrary() {
    for (auto& [name, look] : looks_) destroy(look);
    destroy(placeholder_);
}

void LookLibrary::destroy(LookTextures& look) {
    // These textures are the placeholder's; destroying them here would break every other look that
    // borrows them and free them twice.
    if (look.borrowed) {
        look.frames.clear();
        look.top.clear();
        return;
    }
    for (SDL_Texture* t : look.frames)
        if (t) SDL_DestroyTexture(t);
    for (SDL_Texture* t : look.top)
        if (t) SDL_DestroyTexture(t);
    look.frames.clear();
    look.top.clear();
}

void LookLibrary::paintAhead(const std::vector<const std::string*>& names) {
    std::vector<const std::string*> todo;
    // A name listed twice is taken once: a second painting would be wasted, and emplace would
    // refuse its look and lose the uploaded textures.
    for (const std::string* n : names)
        if (unpainted(*n) && std::none_of(todo.begin(), todo.end(), [&](auto* t) { return *t == *n; }))
            todo.push_back(n);
    if (todo.empty()) return;
    // Two at a time, this thread and one worker: each painting holds four times its texels while it
    // is made, and every worker's own heap keeps that room after, so more workers would raise the
    // game's peak memory more than they shorten the wait.
    std::vector<PackedLook> packed(todo.size());
    // Each index is handed out once, so the two threads write different elements of packed, which
    // is never resized meanwhile.
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t i; (i = next++) < todo.size();) packed[i] = painting_->paint(*todo[i]);
    };
    std::thread helper;
    // hardware_concurrency may also answer 0 for unknown, and then this thread paints alone.
    if (todo.size() > 1 && std::thread::hardware_concurrency() > 1) helper = std::thread(work);
    work();
    // The join comes before the uploads, which read what the helper wrote.
    if (helper.joinable()) helper.join();
    for (size_t i = 0; i < todo.size(); ++i) {
        looks_.emplace(*todo[i], upload(packed[i]));
        packed[i] = {};  // uploaded: the texels are the renderer's now
    }
}

void LookLibrary::keepOnly(const std::vector<std::string>& names) {
    for (auto it = looks_.begin(); it != looks_.end();) {
        bool kept = std::find(names.begin(), names.end(), it->first) != names.end();
        if (kept) {
            ++it;
        } else {
            destroy(it->second);
            // pictureNames_ must follow looks_, or a picture dropped here and fetched again would
            // be listed twice.
            if (it->first.rfind("picture:", 0) == 0)
                pictureNames_.erase(std::remove(pictureNames_.begin(), pictureNames_.end(), it->first),
                                    pictureNames_.end());
            it = looks_.erase(it);
        }
    }
}

void LookLibrary::releaseFreeHeap() {
#ifdef __GLIBC__
    // glibc tends to keep freed memory for reuse; this hands what it can back to the system. With
    // other C libraries the method does nothing.
    malloc_trim(0);
#endif
}

// Counts 4 bytes a texel and takes every frame to be as large as the first: two frames of 100 x 50
// make 40000 bytes.
size_t LookLibrary::texelBytes() const {
    size_t bytes = 0;
    for (auto& [name, look] : looks_)
        bytes += 4 * (look.frames.size() * size_t(look.width) * size_t(look.height) +
                      look.top.size() * size_t(look.topWidth) * size_t(look.topHeight));
    return bytes;
}

bool LookLibrary::has(const std::string& name) const {
    return looks_.count(name) > 0 || painting_->has(name);
}

// The look returned may be destroyed by keepOnly or dropPictures, so the reference should not be
// kept across those calls.
const LookTextures& LookLibrary::get(const std::string& name, Log* log) {
    auto it = looks_.find(name);
    if (it != looks_.end()) return it->second;
    if (painting_->has(name)) {
        // Painted and uploaded once; the painted images are not kept.
        return looks_.emplace(name, upload(painting_->paint(name))).first->second;
    }
    if (pictureLooks_ && name.rfind("picture:", 0) == 0)
        if (const PictureLook* picture = pictureLooks_->find(name)) {
            // Listed even when the upload falls back to the placeholder, so that dropPictures also
            // clears failures and the next get tries the file again.
            pictureNames_.push_back(name);
            return looks_.emplace(name, uploadPicture(name, *picture, log)).first->second;
        }
    if (warned_.insert(name).second) {
        std::string line = "renderer: no look named '" + name + "'";
        if (log)
            log->write(line);
        else
            std::fprintf(stderr, "%s\n", line.c_str());
    }
    return placeholder_;
}

LookTextures LookLibrary::uploadPicture(const std::string& name, const PictureLook& look, Log* log) {
    // Several looks may be rectangles of one file, so consecutive requests share one decode. A
    // failure is remembered in the same way, through decodeError_.
    if (decodedFile_ != look.file) {
        decodedFile_ = look.file;
        decoded_ = Picture{};
        std::string bytes;
        decodeError_.clear();
        ImageDecoder decoder = imageDecoder();
        // The chain stops at the first step that fails; its empty branches rely on the call in the
        // condition having filled decodeError_.
        if (readTextFile(look.file, bytes, decodeError_, kMaxPictureBytes) != ReadFault::None) {
        } else if (!decoder.decode) {
            decodeError_ = "no picture decoder";
        } else {
            static bool prepared = false;
            if (!prepared && decoder.prepare) decoder.prepare();
            prepared = true;
            PictureHeader header;
            // The file may have changed since the level checked it: check its size again.
            if (!readPictureHeader(bytes, header, decodeError_)) {
            } else if (header.width > kMaxPictureSide || header.height > kMaxPictureSide) {
                decodeError_ = "over " + std::to_string(kMaxPictureSide) + " pixels a side";
            } else if (!decoder.decode(bytes, decoded_, decodeError_)) {
                decoded_ = Picture{};
            }
        }
    }
    const Picture& pic = decoded_;
    std::string error = decodeError_;
    // Guards the row copy below: in a picture 256 wide, a rectangle at x 200 and 64 wide would end
    // at 264 and is refused.
    if (error.empty() && (look.width <= 0 || look.height <= 0 || look.x < 0 || look.y < 0 ||
                          look.x + look.width > pic.width || look.y + look.height > pic.height))
        error = "the rectangle lies outside the picture (" + std::to_string(pic.width) + " x " +
                std::to_string(pic.height) + ")";
    if (!error.empty()) {
        std::string line = "renderer: picture " + look.file + ": " + error;
        if (warned_.insert(name).second) {
            if (log)
                log->write(line);
            else
                std::fprintf(stderr, "%s\n", line.c_str());
        }
        return borrowedPlaceholder();
    }
    PackedLook::Picture cut{look.width, look.height, {}};
    cut.argb.resize(static_cast<size_t>(look.width) * static_cast<size_t>(look.height));
    // Copies row by row because the picture's rows are longer than the cut's: in a picture 100
    // wide, a rectangle at 10, 5 starts at texel 510.
    for (int y = 0; y < look.height; ++y)
        std::copy_n(pic.argb.begin() + static_cast<ptrdiff_t>(look.y + y) * pic.width + look.x, look.width,
                    cut.argb.begin() + static_cast<ptrdiff_t>(y) * look.width);
    LookTextures out;
    out.opaque = true;
    out.padded = true;
    SDL_Texture* t = texture(cut, out.opaque);
    if (!t) return borrowedPlaceholder();
    out.frames.push_back(t);
    out.width = look.width;
    out.height = look.height;
    return out;
}

// Forgetting the warnings too means that a picture still failing after a reload is reported again.
// Returns false when there was nothing to drop.
bool LookLibrary::dropPictures() {
    if (pictureNames_.empty()) return false;
    for (const std::string& n : pictureNames_) {
        auto it = looks_.find(n);
        if (it == looks_.end()) continue;
        destroy(it->second);
        looks_.erase(it);
    }
    pictureNames_.clear();
    for (auto it = warned_.begin(); it != warned_.end();)
        it = it->rfind("picture:", 0) == 0 ? warned_.erase(it) : std::next(it);
    return true;
}

// Copies the texture pointers, not the textures; the mark is what keeps destroy from freeing them.
LookTextures LookLibrary::borrowedPlaceholder() const {
    LookTextures out = placeholder_;
    out.borrowed = true;
    return out;
}

// Frees the decoded texels, and clearing the name makes the next picture request read its file
// afresh.
void LookLibrary::endFrame() {
    if (decodedFile_.empty()) return;
    decodedFile_.clear();
    decoded_ = Picture{};
}

SDL_Texture* LookLibrary::texture(const PackedLook::Picture& picture, bool& opaque) {
    // Only ever lowers the flag, so the caller sets it first and one texel with alpha below 255 in
    // any picture of the look makes the whole look not opaque.
    for (uint32_t p : picture.argb) opaque = opaque && (p >> 24) == 0xff;
    SDL_Texture* t = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                       picture.width, picture.height);
    if (!t) return nullptr;
    SDL_UpdateTexture(t, nullptr, picture.argb.data(), picture.width * 4);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    return t;
}

LookTextures LookLibrary::upload(const PackedLook& spec) {
    LookTextures out;
    out.fit = spec.fit;
    out.fps = spec.fps;
    out.loop = spec.loop;
    out.slice = spec.slice;
    out.additive = spec.additive;
    out.opaque = !spec.additive && !spec.frames.empty();
    // A texture that could not be made stays in the list as nullptr, so frame numbers still match;
    // destroy allows for it.
    for (auto& f : spec.frames) out.frames.push_back(texture(f, out.opaque));
    for (auto& f : spec.top) out.top.push_back(texture(f, out.opaque));
    if (!spec.frames.empty()) out.width = spec.frames[0].width, out.height = spec.frames[0].height;
    if (!spec.top.empty()) out.topWidth = spec.top[0].width, out.topHeight = spec.top[0].height;
    // Replaces the blend mode that texture set, for the frames only; the top pictures keep normal
    // blending.
    if (spec.additive)
        for (auto* t : out.frames) SDL_SetTextureBlendMode(t, SDL_BLENDMODE_ADD);
    return out;
}

}  // namespace ef
