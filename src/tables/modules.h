// The modules a listing is searched for: their tables, and the one list
// of them, from which the directory (module_directory.h) and the name
// search (name_index.h) derive all the rest at compile time. Adding a
// module is an entry here and its table.
#pragma once

#include "gdi.h"
#include "kernel.h"
#include "small_modules.h"
#include "tables.h"
#include "user.h"

// The modules, in the order in which a line is searched, with their rows.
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
};
// clang-format on
