#pragma once
// The objects behind GDI handles. A handle is the address of its object; the
// handle table says which addresses are live, so a stale or foreign handle
// is refused instead of followed. Objects are shared: a device context keeps
// what is selected into it alive, so deleting a selected pen or bitmap only
// retires the handle and the object goes when the DC lets it go.

#include <memory>

namespace platform::gdi {

enum class ObjectKind { DeviceContext, Bitmap, Brush, Pen, Font, Region, Icon };

class HandleObject : public std::enable_shared_from_this<HandleObject> {
public:
    explicit HandleObject(ObjectKind kind) : m_kind(kind) {}
    virtual ~HandleObject() = default;
    HandleObject(const HandleObject&) = delete;
    HandleObject& operator=(const HandleObject&) = delete;

    ObjectKind Kind() const { return m_kind; }
    // Stock objects live for the whole process and ignore DeleteObject.
    bool IsStock() const { return m_stock; }
    void MarkStock() { m_stock = true; }

    void* Handle() { return this; }

private:
    ObjectKind m_kind;
    bool m_stock = false;
};

// Enters the object into the handle table and returns its handle.
void* RegisterHandle(std::shared_ptr<HandleObject> object);
// Removes the handle from the table; false when it was not live.
bool RetireHandle(const void* handle);
// The live object behind a handle, or null.
std::shared_ptr<HandleObject> LookupHandle(const void* handle);
HandleObject* LookupRaw(const void* handle);

template <typename T>
T* Lookup(const void* handle, ObjectKind kind) {
    HandleObject* object = LookupRaw(handle);
    return object && object->Kind() == kind ? static_cast<T*>(object) : nullptr;
}

template <typename T>
std::shared_ptr<T> LookupShared(const void* handle, ObjectKind kind) {
    std::shared_ptr<HandleObject> object = LookupHandle(handle);
    return object && object->Kind() == kind ? std::static_pointer_cast<T>(object) : nullptr;
}

// Called with every handle that is retired (the MFC wrappers forget their
// temporary objects for it).
using RetireHook = void (*)(const void* handle);
void SetRetireHook(RetireHook hook);

}  // namespace platform::gdi
