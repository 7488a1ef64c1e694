/*
 * Turns the text of an image attribute into a loaded GDI+ image and its pixel size, clearing both
 * results before anything can fail so that a stale size never stays beside a null image.
 */
#include "ui/containers/DuiImageValue.h"

#include "platform/gdiplus/Gdiplus.h"
#include "platform/string/Numeric.h"
#include "ui/toolkit/DuiImageLoad.h"
#include "ui/toolkit/DuiSystem.h"

bool LoadDuiImageValue(const CString& value, BOOL useEmbeddedColorManagement,
                       std::unique_ptr<Gdiplus::Image>& image, SIZE& size) {
    image.reset();
    size = SIZE{0, 0};
    if (value.IsEmpty()) {
        return false;
    }
    CString reference;
    if (!DuiSystem::ResolveImageReference(value, reference) || reference.IsEmpty()) {
        return false;
    }
    Gdiplus::Image* loaded = nullptr;
    // The dot alone picks the route: "120" is resource id 120, "120.png" is a file name.
    if (reference.Find(L'.') < 0) {
        const UINT id = static_cast<UINT>(_wtoi(reference.GetString()));
        if (!LoadImageFromResource(id, L"PNG", useEmbeddedColorManagement, loaded) || loaded == nullptr) {
            LoadImageFromResource(id, L"BMP", useEmbeddedColorManagement, loaded);
        }
    } else {
        DuiSystem::Instance()->LoadImageFile(reference, useEmbeddedColorManagement, loaded);
    }
    // The pointer, not the loaders' results, decides success.
    if (loaded == nullptr) {
        return false;
    }
    image.reset(loaded);
    size = SIZE{static_cast<LONG>(loaded->GetWidth()), static_cast<LONG>(loaded->GetHeight())};
    return true;
}
