#pragma once
// The user's display preferences, shared by the shell and both plug-ins
// through the service registry. The plug-ins own the preference screens:
// they fill and change the record and give meaning to most of its fields.
// The shell reads the general font face (the toolkit's "general" font), the
// font modes, large-note, best-five and sound-alert choices (behaviour
// reports) and the step values (the value-list popup).
//
// The plug-ins are built against this very declaration, so the order and
// types of the fields are part of the record; every field is public.

#include <cstdint>
#include <vector>

#include "platform/string/String.h"

class CUserSetting {
public:
    CUserSetting();

    CString m_strGeneralFont;
    CString m_strText2;
    CString m_strText3;
    int m_nValue4 = 2;
    int m_nFontMode = 0;
    int m_nFontModeTrade = 0;
    int m_nLargeNoteA = 0;
    int m_nLargeNoteB = 0;
    int m_nLargeNoteD = 0;  // the mini quote box offers "bigger" only when this is 1
    int m_nLargeNoteC = 0;
    int m_nBest5IODiff = 0;
    int m_nBest5VolDiff = 0;
    int m_nValue13 = 0;

    // Eight font groups: a face and its sizes.
    CString m_strFontFace1;
    int m_anFontGroup1[2] = {22, 1};
    CString m_strFontFace2;
    int m_anFontGroup2[6] = {26, 13, 900, 0, 28, 18};
    CString m_strFontFace3;
    int m_anFontGroup3[3] = {24, 28, 18};
    CString m_strFontFace4;
    int m_anFontGroup4[9] = {22, 28, 18, 16, 18, 14, 16, 18, 14};
    CString m_strFontFace5;
    int m_anFontGroup5[3] = {24, 28, 18};
    CString m_strFontFace6;
    int m_anFontGroup6[3] = {24, 28, 18};
    CString m_strFontFace7;
    int m_anFontGroup7[3] = {22, 26, 18};
    CString m_strFontFace8;
    int m_anFontGroup8[3] = {22, 26, 18};

    int m_anValues54[4] = {1, 2, 1, -1};
    int m_anValues58[9] = {};
    int m_nSoundAlert1 = 0;
    int m_nSoundAlert2 = 0;
    int m_nSoundAlert3 = 0;
    int m_anValues70[6] = {1, 0, 1, 1, 1, 0};
    std::vector<std::uint32_t> m_vecSteps;
    int m_nValue77 = 0;
    int m_anValues78[6] = {1, 1, 1, 1, 1, 1};
    int m_nValue84 = 0;
};
