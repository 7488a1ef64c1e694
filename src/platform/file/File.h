#pragma once
// The file module: Windows paths, file-system calls, folder searches and the
// runtime's file opening.

#include "platform/file/CrtFile.h"
#include "platform/file/FileSystem.h"
#include "platform/file/FindFile.h"
#include "platform/file/Path.h"
