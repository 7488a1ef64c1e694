#pragma once
// Receives the library paths that "api" entries of the resource index name.
// The application implements it and hands it to the toolkit object.

#include "platform/string/String.h"

class IDuiLoadCallback {
public:
    virtual void OnLoadValue(const CString& name, const CString& value) = 0;

protected:
    ~IDuiLoadCallback() = default;
};
