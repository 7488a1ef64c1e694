#pragma once
// The product version each test program compiles in, as every module of the
// shell does (TestProductVersion.cpp registers it).

inline constexpr char kTestProductVersionText[] = "3.2.1.0";
inline constexpr wchar_t kTestProductVersion[] = L"3.2.1.0";
