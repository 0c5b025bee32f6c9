// The directory with two modules appended from tables of the test's own:
// SHELL, whose first byte is SYSTEM's with another second byte, and
// COMMDLG, which COMM begins. The core built with this list
// (ORDNAMES_MODULE_LIST) takes no other change.
#pragma once

#include "tables/gdi.h"
#include "tables/kernel.h"
#include "tables/small_modules.h"
#include "tables/tables.h"
#include "tables/user.h"

namespace tables {

// clang-format off
inline constexpr ListedRow shell[] = {
    {1, "REGOPENKEY"},
    {2, "REGCREATEKEY"},
    {3, "REGCLOSEKEY"},
};
inline constexpr ListedRow commdlg[] = {
    {1, "GETOPENFILENAME"},
    {2, "GETSAVEFILENAME"},
};
// clang-format on

} // namespace tables

// The program's list (tables/modules.h), then the two.
// clang-format off
inline constexpr tables::ListedModule module_list[] = {
    {tables::gdi, "GDI"},
    {tables::kernel, "KERNEL"},
    {tables::user, "USER"},
    {tables::lzexpand, "LZEXPAND"},
    {tables::wifeman, "WIFEMAN"},
    {tables::win87em, "WIN87EM"},
    {tables::winnls, "WINNLS"},
    {tables::beep, "BEEP"},
    {tables::comm, "COMM"},
    {tables::egcn4, "EGCN4"},
    {tables::keyboard, "KEYBOARD"},
    {tables::mouse, "MOUSE"},
    {tables::system, "SYSTEM"},
    {tables::shell, "SHELL"},
    {tables::commdlg, "COMMDLG"},
};
// clang-format on
