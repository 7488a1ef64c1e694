#pragma once
// Server information: the first data stage asks the operator which servers to
// use and which application version is current, over telegram 101 of the
// information server or the REST call "v3/getInfo", and stores the answer in
// the server-configuration record. Both ways then apply the local overrides
// of SYS\SET\RZB.ini, save the server lists to SYS\SET\SBKIP.ini for the next
// start and classify the connect environment. The telegram's reply is cached
// as "101.ini" for the stage's skip path.
//
// Every routine runs on the server-information stage's thread.

#include <string>

#include <rapidjson/document.h>

#include "platform/string/String.h"

// The telegram stage: StageCall_Done (received or taken from the cache),
// StageCall_Retry (error = the transport code) or StageCall_Failed (code =
// the server's code).
int TCPRZBGetServerInfo(CString& code, CString& error);
// The skip path: the cached reply of telegram 101 in place of the server's.
bool SkipServerInfo(CString& code);
// The REST stage: tries each REST base of the backup once, from the try
// index on. True on success.
bool HttpGetInfo(CString& code);

// Parse a reply (UTF-8) into the record; code receives the reply's "code".
bool ParseServerInfoTelegram(const std::string& reply, CString& code);
bool ParseServerInfoJson(const std::string& reply, CString& code);

// The string member key of a JSON object, or false (out emptied).
bool GetJsonString(const rapidjson::Value& object, const char* key, CString& out);
// Local time as "%04d%02d%02d%02d%02d%02d%03d".
CString MakeRequestTime();

void SetDefaultNewsUrl();
// The overrides of RZB.ini [SYS] for the telegram stage; false when the file
// does not exist.
bool ApplyServerOverrides();
void ApplyRestServerOverrides();
void SaveServerBackup();
void LoadServerBackup();
void ClassifyServerEnvironment();

// <program folder>\SYS\SET\RZB.ini and SBKIP.ini.
CString GetServerOverridesPath();
CString GetServerBackupPath();
// One value of RZB.ini [SYS], surrounding blanks trimmed.
CString ReadServerOverride(const wchar_t* key);

// "host:port" split at its first ":" at or after searchFrom: true when that
// ":" is not the last character, the host is not empty and the port is a
// number from 1 to 65535.
bool ParseHostPort(const CString& text, CString& host, int& port, int searchFrom = 0);

// The REST try index (tests reset it).
extern int g_nRestTryIndex;
