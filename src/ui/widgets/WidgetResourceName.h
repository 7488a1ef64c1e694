#pragma once
// Layout names that a widget reads from XML name resources of the program
// folder or its package: never an absolute path, a drive, or a step up
// out of the folder.

#include "platform/string/String.h"

bool IsWidgetResourceName(const CString& name);
