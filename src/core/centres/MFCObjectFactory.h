#pragma once
// A factory slot of the service registry kept for the plug-ins; it holds
// nothing and the shell does not use it.

class CMFCObjectFactory {
public:
    virtual ~CMFCObjectFactory() = default;
};
