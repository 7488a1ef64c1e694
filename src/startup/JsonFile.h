#pragma once
// The JSON file helpers of the start-up stages: a whole document read from
// or written to one file. Files are UTF-8; a write goes to a temporary file
// in the same folder that then replaces the target, so a failed write keeps
// the previous file. Folders are created with their parents.

#include <rapidjson/document.h>

#include "platform/string/String.h"

// Reads and parses the file; false when it cannot be opened, is larger than
// the helpers take, or is not valid JSON.
bool LoadJsonDocument(rapidjson::Document& document, const CString& path);
// Creates the file's folder when needed and writes the document compactly.
bool SaveJsonDocument(const rapidjson::Value& document, const CString& path);
// The same with the folder named by the caller; logs "Write_Json open failed"
// when the file cannot be written.
bool Write_Json(const rapidjson::Value& document, const CString& path, const CString& folder);
// The counterpart of Write_Json.
bool ReadJsonFile(rapidjson::Document& document, const CString& path);

// A document as compact UTF-8 text.
std::string WriteJsonText(const rapidjson::Value& document);
