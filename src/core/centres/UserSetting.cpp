/*
 * Gives the preferences their starting values: one face for all eight font groups and ten
 * ascending steps; other fields use their declared initialisers.
 */
#include "core/centres/UserSetting.h"

namespace {

const wchar_t kDefaultFontFace[] = L"微軟正黑體";

}  // namespace

CUserSetting::CUserSetting()
    : m_strFontFace1(kDefaultFontFace),
      m_strFontFace2(kDefaultFontFace),
      m_strFontFace3(kDefaultFontFace),
      m_strFontFace4(kDefaultFontFace),
      m_strFontFace5(kDefaultFontFace),
      m_strFontFace6(kDefaultFontFace),
      m_strFontFace7(kDefaultFontFace),
      m_strFontFace8(kDefaultFontFace),
      m_vecSteps{1, 2, 3, 5, 10, 15, 20, 30, 50, 100} {}
