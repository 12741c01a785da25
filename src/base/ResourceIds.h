#pragma once
// The program's pictures and icon, by their resource numbers (resources/).
constexpr int IDB_FACE = 105;
constexpr int IDB_PLATTER = 107;
constexpr int IDI_REZO77 = 110;
