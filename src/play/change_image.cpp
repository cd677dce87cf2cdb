#include "play/change_image.h"

#include "play/input_manager.h"

void changeImage::describe(ef::ClassBuilder<changeImage>& c) {
    c.field("myImage", &changeImage::myImage);
    c.field("ima1", &changeImage::ima1);
    c.field("ima2", &changeImage::ima2);
}
EF_COMPONENT(changeImage);

void changeImage::onFirstTick() {
    myImage = object().get<ef::Image>();
}

void changeImage::onFrame() {
    // Every frame, whether or not control changed.
    ef::Image* shown = myImage.get();
    ef::Image* source = InputManager::fire ? ima1.get() : ima2.get();
    if (shown && source) shown->picture = source->picture;
}
