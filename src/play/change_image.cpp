/*
 * Works out the badge's picture afresh from the mode and the character under control, so a swap
 * needs no notice to it.
 */
#include "play/change_image.h"

#include "play/input_manager.h"

void changeImage::describe(ef::ClassBuilder<changeImage>& c) {
    c.field("myImage", &changeImage::myImage);
    c.field("ima1", &changeImage::ima1);
    c.field("ima2", &changeImage::ima2);
    c.field("both", &changeImage::both);
}
EF_COMPONENT(changeImage);

void changeImage::onFirstTick() {
    myImage = object().get<ef::Image>();
}

void changeImage::onFrame() {
    // Every frame, whether or not control changed.
    ef::Image* shown = myImage.get();
    // Without a manager the level counts as one-player, and the static fire flag alone picks the
    // picture.
    InputManager* level = InputManager::manager.get();
    bool two = level && level->twoPlayer();
    ef::Image* source = two ? ima2.get() : InputManager::fire ? ima1.get() : ima2.get();
    if (shown && source) shown->picture = source->picture;
    if (ef::GameObject* b = both.get()) {
        // Compared first, so setShown runs just when the mode differs.
        if (b->shownSelf() != two) b->setShown(two);
        ef::Image* fireImage = b->get<ef::Image>();
        if (two && fireImage && ima1) fireImage->picture = ima1->picture;
    }
}
