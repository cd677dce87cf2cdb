// Collider geometry to Box2D shapes, placed in the host body's frame.
#include <algorithm>
#include <cmath>

#include "platform/physics/collider.h"
#include "platform/physics/physics_impl.h"

namespace ef::detail {

// A normal within 1e-4 of an axis becomes exactly that axis with its sign kept, so (0.00005, -1)
// turns into (0, -1). Slanted normals come back unchanged.
Vec2 snapToAxis(Vec2 n) {
    constexpr float kTol = 1e-4f;
    if (std::fabs(n.x) < kTol && std::fabs(n.y) > 1 - kTol) return {0, n.y > 0 ? 1.0f : -1.0f};
    if (std::fabs(n.y) < kTol && std::fabs(n.x) > 1 - kTol) return {n.x > 0 ? 1.0f : -1.0f, 0};
    return n;
}

namespace {

/// Maps the collider object's local points into the host body's frame.
class PartBuilder : public ShapeSink {
  public:
    PartBuilder(const Collider& c, const BodyNode& host, std::vector<ShapePart>& out, std::string& fault)
        : obj_(c.object()), out_(out), fault_(fault), trigger_(c.isTrigger) {
        Vec3 s = obj_.lossyScale();
        scale_ = {s.x, s.y};
        // On the body's own object the local frame differs from the body's by scale alone, so
        // relRot_ stays 0 and xf_ is never filled in. place() must therefore test own_ before it
        // reads xf_.
        own_ = &obj_ == host.owner && !host.shared;
        if (!own_) {
            xf_ = host.body->GetTransform();
            relRot_ = obj_.rotation() - (host.shared ? 0.0f : host.owner->rotation());
        }
    }

    void box(Vec2 center, Vec2 half) override {
        Vec2 h{half.x * std::fabs(scale_.x), half.y * std::fabs(scale_.y)};
        // Written as a negated test so that NaN sizes are refused along with zero.
        if (!(h.x > 0 && h.y > 0)) return fault("box size must be positive");
        auto shape = std::make_unique<b2PolygonShape>();
        // A box looks the same after a half turn, so the angle is reduced to 0..180: -90 gives
        // fmod -90, then 90, which swaps the half sizes instead of rotating. fmod keeps the sign
        // of its input, hence the correction below.
        float m = std::fmod(relRot_, 180.0f);
        if (m < 0) m += 180.0f;
        // Boxes turned by whole quarter turns keep Box2D's exact axis normals.
        if (m == 0)
            shape->SetAsBox(h.x, h.y, toB2(place(center)), 0);
        else if (m == 90)
            shape->SetAsBox(h.y, h.x, toB2(place(center)), 0);
        else
            shape->SetAsBox(h.x, h.y, toB2(place(center)), relRot_ * kDegToRad);
        add(std::move(shape));
    }

    void circle(Vec2 center, float radius) override {
        // A circle can't become an ellipse, so the larger scale wins: radius 0.5 at scale (2, -3)
        // gives 1.5.
        float r = radius * std::fmax(std::fabs(scale_.x), std::fabs(scale_.y));
        if (!(r > 0)) return fault("circle radius must be positive");
        auto shape = std::make_unique<b2CircleShape>();
        shape->m_p = toB2(place(center));
        shape->m_radius = r;
        add(std::move(shape));
    }

    void polygon(const Vec2* points, int count) override {
        // The upper limit also keeps the writes to the fixed array v in bounds.
        if (count < 3 || count > b2_maxPolygonVertices) return fault("a polygon needs 3 to 8 points");
        b2Vec2 v[b2_maxPolygonVertices];
        for (int i = 0; i < count; ++i) v[i] = toB2(place(points[i]));
        for (int i = 0; i < count; ++i)
            if (b2Distance(v[i], v[(i + 1) % count]) < b2_linearSlop)
                return fault("polygon too small at this scale");
        auto shape = std::make_unique<b2PolygonShape>();
        shape->Set(v, count);
        // Set builds a convex hull and may drop points, so the loop runs to m_count, not count.
        for (int i = 0; i < shape->m_count; ++i) {
            Vec2 n = snapToAxis(toVec(shape->m_normals[i]));
            shape->m_normals[i] = toB2(n);
        }
        add(std::move(shape));
    }

    void chain(const Vec2* points, int count, bool loop) override {
        if (count < (loop ? 3 : 2))
            return fault(loop ? "a chain loop needs 3 points" : "a chain needs 2 points");
        std::vector<b2Vec2> v(count);
        for (int i = 0; i < count; ++i) v[i] = toB2(place(points[i]));
        // For 4 points an open chain checks 3 edges; a loop checks 4, the last one from v[3] back
        // to v[0].
        for (int i = 0; i + 1 < count + (loop ? 1 : 0); ++i)
            if (b2DistanceSquared(v[i], v[(i + 1) % count]) <= b2_linearSlop * b2_linearSlop)
                return fault("chain points closer than 0.005");
        // Box2D chains collide on one side only; the same outline reversed makes the other side solid.
        for (int pass = 0; pass < (trigger_ ? 1 : 2); ++pass) {
            auto shape = std::make_unique<b2ChainShape>();
            if (loop) {
                shape->CreateLoop(v.data(), count);
            } else {
                // The neighbour points continue the end segments straight on: (0,0), (1,0) gets
                // prev (-1,0) and next (2,0). They are worked out in each pass because v has been
                // reversed.
                b2Vec2 prev = v[0] + (v[0] - v[1]);
                b2Vec2 next = v[count - 1] + (v[count - 1] - v[count - 2]);
                shape->CreateChain(v.data(), count, prev, next);
            }
            add(std::move(shape));
            // CreateLoop and CreateChain copy the points, so reversing v leaves the finished shape
            // alone.
            std::reverse(v.begin(), v.end());
        }
    }

    // A collider yields all of its shapes or none: parts already built are dropped, and failed_
    // makes later add() calls do nothing. The first message is kept.
    void fault(const char* what) override {
        if (fault_.empty()) fault_ = what;
        out_.clear();
        failed_ = true;
    }

  private:
    // For other objects the point goes to world space first, then b2MulT applies the inverse of
    // the body's transform.
    Vec2 place(Vec2 local) const {
        if (own_) return {local.x * scale_.x, local.y * scale_.y};
        return toVec(b2MulT(xf_, toB2(obj_.transformPoint(local))));
    }
    void add(std::unique_ptr<b2Shape> s) {
        if (failed_) return;
        ShapePart p;
        p.shape = std::move(s);
        out_.push_back(std::move(p));
    }

    const GameObject& obj_;
    std::vector<ShapePart>& out_;
    std::string& fault_;
    bool trigger_;
    bool own_ = true;
    bool failed_ = false;
    Vec2 scale_;
    b2Transform xf_;
    float relRot_ = 0;
};

}  // namespace

// fault is written only if it comes in empty, while out is always cleared first.
void makeShapes(const Collider& c, const BodyNode& host, std::vector<ShapePart>& out, std::string& fault) {
    out.clear();
    PartBuilder b(c, host, out, fault);
    c.emitShape(b);
}

}  // namespace ef::detail
