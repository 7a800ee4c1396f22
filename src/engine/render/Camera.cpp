/*
 * Registers a camera with the render system while it is enabled, and converts between world
 * positions and window pixels. main() and allCameras() read the list that enabling and disabling
 * maintain. Both conversions go through the camera's local space, where +z points forward, and use
 * the same pixel rectangle: viewport x and y are its offset, z and w its size, as fractions of the
 * window.
 */
#include "engine/render/Mat4.h"
#include "engine/render/RenderSystem.h"
#include "platform/window.h"

namespace engine {

void Camera::describe(Fields& f) {
    f("fieldOfView", fieldOfView, between(0, 180));
    f("nearClipPlane", nearClipPlane, above(0));
    f("farClipPlane", farClipPlane, above(0));
    f("depth", depth);
    f("clear", clear);
    f("backgroundColor", backgroundColor);
    f("cullingMask", cullingMask);
    f("viewport", viewport);
}

void Camera::onEnable() {
    if (RenderSystem* rs = services().render) {
        listAdd(rs->cameras, this);
        rs->camerasChanged();
    }
}
void Camera::onDisable() {
    if (RenderSystem* rs = services().render) {
        listRemove(rs->cameras, this);
        rs->camerasChanged();
    }
}

Camera* Camera::main() {
    RenderSystem* rs = services().render;
    if (!rs) return nullptr;
    // The first match in list order wins; depth plays no part.
    for (Camera* c : rs->cameras)
        if (c->isActiveAndEnabled() && c->compareTag("MainCamera")) return c;
    return nullptr;
}

const std::vector<Camera*>& Camera::allCameras() {
    // The function returns a reference, so it needs a lasting empty list for when there is no
    // render system.
    static const std::vector<Camera*> none;
    RenderSystem* rs = services().render;
    return rs ? rs->sortedCameras() : none;
}

double Camera::aspect() const {
    double w = Window::width() * viewport.z, h = Window::height() * viewport.w;
    // A viewport without height would divide by zero, so it counts as square. Half the width of a
    // 1920 × 1080 window gives 960 / 1080, about 0.89.
    return h > 0 ? w / h : 1.0;
}

Vec3 Camera::worldToScreenPoint(Vec3 world) const {
    Vec3 local = transform().rotation().inverse() * (world - transform().position());
    Mat4 proj = Mat4::perspective(fieldOfView, aspect(), nearClipPlane, farClipPlane);
    auto clip = proj.transform4(local);
    // A point in the camera's own plane has w near 0; the tiny substitute keeps the division
    // finite.
    double w = std::abs(clip[3]) > 1e-12 ? clip[3] : 1e-12;
    double sw = Window::width() * viewport.z, sh = Window::height() * viewport.w;
    // The third component is the distance along the view axis. It is negative behind the camera,
    // where x and y name no visible place.
    return {Window::width() * viewport.x + (clip[0] / w * 0.5 + 0.5) * sw,
            Window::height() * viewport.y + (clip[1] / w * 0.5 + 0.5) * sh, local.z};
}

Vec3 Camera::screenPointToDirection(Vec2 screen) const {
    double sw = Window::width() * viewport.z, sh = Window::height() * viewport.w;
    double nx = ((screen.x - Window::width() * viewport.x) / sw) * 2 - 1;
    double ny = ((screen.y - Window::height() * viewport.y) / sh) * 2 - 1;
    // Half the height of the view at distance 1: a field of view of 60 degrees gives tan(30°),
    // about 0.577. With z fixed at 1, nx and ny from -1 to 1 then span the whole view.
    double t = std::tan(fieldOfView * 0.5 * kDeg2Rad);
    Vec3 local{nx * t * aspect(), ny * t, 1.0};
    return (transform().rotation() * local).normalized();
}

}  // namespace engine
