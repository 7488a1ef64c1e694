#pragma once
// A text a control keeps as a layout gave it (its tip), shared with every
// control given the same long attribute text of the same parsed layout
// rather than copied into each: 256 controls naming one layout with a tip
// of 6 MB keep one text, not 256. Set at run time, it is the control's own
// copy. UI thread.

#include <memory>

#include "platform/string/String.h"

class CDuiSharedText {
public:
    CDuiSharedText() = default;

    // Keeps `value`: the very text a layout load is applying when `value`
    // is it (CApplying), else a copy.
    void Keep(const CString& value);
    void Keep(CString&& value);

    const CString& Get() const;
    operator const CString&() const { return Get(); }
    bool IsEmpty() const { return Get().IsEmpty(); }
    LPCWSTR GetString() const { return Get().GetString(); }

    // The attribute value a layout load is applying, while this lives.
    class CApplying {
    public:
        explicit CApplying(const std::shared_ptr<const CString>& value);
        ~CApplying();
        CApplying(const CApplying&) = delete;
        CApplying& operator=(const CApplying&) = delete;

    private:
        const std::shared_ptr<const CString>* m_pPrevious;
    };

private:
    std::shared_ptr<const CString> m_text;
};
