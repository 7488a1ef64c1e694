#pragma once
// Layout values are written for 96 DPI; the toolkit scales plain pixel values
// of positions, sizes and font sizes by the DPI in force. Both values are 96
// until InitDpi sets them. Set on the UI thread while resources load; read
// without locks.

// Declares the process DPI-aware where the system offers it.
void SetProcessDpiAware();
// Takes the display's DPI, then a non-zero x or y replaces it.
void InitDpi(int x, int y);
void GetDpi(int& x, int& y);
// value * DPI / 96 rounded to the nearest integer; the value is updated and
// returned.
int DpiScale(int& value);
void DpiScaleXY(int& x, int& y);
