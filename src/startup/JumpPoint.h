#pragma once
// Jump points: the operator's tick-size rules per market and product type,
// asked for per market kind over REST ("v2/getJumpPoint", kinds "S", "F",
// "O") or once over telegram 208 (kind "S"), naming the version held. Every
// full reply is saved as DAT\JumpPoint\<kind>_JumpPoint.json and taken from
// there when the server says "unchanged" or the stage skips. A parsed reply
// fills the tick tables of the main window and the stock-key map of
// CRZBCenter.
//
// Everything runs on the jump-point stage's thread; the tables are read by
// the main window after the update window has closed.

#include <string>
#include <vector>

#include "platform/string/String.h"

// One price band and its tick, in units of 0.0001.
struct JumpPointRange {
    double lower = 0;
    double upper = 0;
    int tick = 0;
};

// The ranges of one product type of a market.
struct JumpPointTable {
    CString key;
    CString extra;  // left empty here
    std::vector<JumpPointRange> ranges;
};

// Markets "01", "02", "06" (key = market + type), "03" and "04" (key = type).
extern std::vector<JumpPointTable> g_vSecuritiesJumpPoints;
extern std::vector<JumpPointTable> g_vMarket03JumpPoints;
extern std::vector<JumpPointTable> g_vMarket04JumpPoints;

bool HttpGetJumpPoint(const CString& kind, CString& code);
int TCPTPGetJumpPoint(const CString& kind, CString& code, CString& connectionError);
// The skip path: logs "略過208階段" and parses the saved file.
bool SkipJumpPoint(const CString& kind, CString& code);
// Parses a reply (UTF-8) into the tables and the stock-key map; version
// receives "ver".
bool ParseJumpPoint(const CString& kind, CString& version, const std::string& text, CString& code);

bool SaveJumpPointFile(const std::string& text, const CString& kind);
std::string LoadJumpPointFile(const CString& kind);
CString GetJumpPointFilePath(const CString& kind);

// [StockJumpPointVerInfo] of UpdateNote.ini; "00000000000000" when empty.
CString ReadJumpPointTimestamp(const CString& kind);
void WriteJumpPointTimestamp(const CString& kind, const CString& version);

// The tick of a rule's "u": u in units of 0.0001, guarded against rounding
// (0.01 gives 100, 0.05 gives 500) and bounded to an int.
int JumpPointTick(double u);
