// Lookups of names by ordinal through the module directory: the first and
// last row of every module, the edges of gaps between runs, ordinals outside
// a module's range, names several modules share, and names that must come
// back exactly as stored.
#include "module_directory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace {

// Index of the module called `name` in module_table, or -1.
int16_t module_index(const char *name) {
  for (int16_t i = 0; i < module_count; ++i)
    if (std::strcmp(module_table[i].name, name) == 0)
      return i;
  return -1;
}

struct ModuleInfo {
  const char *name;
  int16_t count;
};

TEST(ModuleTable, HoldsTheThirteenModulesInSearchOrder) {
  constexpr ModuleInfo expected[] = {
      {"GDI", 235},    {"KERNEL", 193}, {"USER", 388},    {"LZEXPAND", 7},
      {"WIFEMAN", 68}, {"WIN87EM", 5},  {"WINNLS", 18},   {"BEEP", 19},
      {"COMM", 18},    {"EGCN4", 36},   {"KEYBOARD", 19}, {"MOUSE", 5},
      {"SYSTEM", 13},
  };
  ASSERT_EQ(module_count, 13);
  for (int16_t i = 0; i < module_count; ++i) {
    SCOPED_TRACE(expected[i].name);
    EXPECT_STREQ(module_table[i].name, expected[i].name);
    EXPECT_EQ(module_table[i].count, expected[i].count);
    EXPECT_NE(module_table[i].entries, nullptr);
  }
}

// Every ordinal from `first` to `last` of `module` gives `name`; a null
// `name` means none of them has a row.
struct LookupCase {
  const char *module;
  int16_t first;
  int16_t last;
  const char *name;
};

constexpr LookupCase lookup_cases[] = {
    // GDI: both ends, gaps and the rows bounding them, runs of one.
    {"GDI", 1, 1, "SETBKCOLOR"},
    {"GDI", 59, 59, "WEP"},
    {"GDI", 106, 106, "SETBITMAPBITS"},
    {"GDI", 107, 116, nullptr},
    {"GDI", 117, 117, "SETDCORG"},
    {"GDI", 220, 220, "DMTRANSPOSE"},
    {"GDI", 250, 250, "COPY"},
    {"GDI", 251, 344, nullptr},
    {"GDI", 345, 345, "GETTEXTALIGN"},
    {"GDI", 451, 451, "CREATEPOLYPOLYGONRGN"},
    {"GDI", 452, 452, nullptr},
    {"GDI", INT16_MAX, INT16_MAX, nullptr},
    {"GDI", 0, 0, nullptr},
    {"GDI", -1, -1, nullptr},
    {"GDI", INT16_MIN, INT16_MIN, nullptr},

    // KERNEL: every gap, and names with leading underscores.
    {"KERNEL", 1, 1, "FATALEXIT"},
    {"KERNEL", 3, 3, "GETVERSION"},
    {"KERNEL", 26, 26, "GLOBALFREEALL"},
    {"KERNEL", 27, 27, nullptr},
    {"KERNEL", 28, 28, "GLOBALMASTERHANDLE"},
    {"KERNEL", 39, 40, nullptr},
    {"KERNEL", 41, 41, "ENABLEDOS"},
    {"KERNEL", 43, 44, nullptr},
    {"KERNEL", 45, 45, "LOADMODULE"},
    {"KERNEL", 81, 81, "_LCLOSE"},
    {"KERNEL", 113, 113, "__AHSHIFT"},
    {"KERNEL", 114, 114, "__AHINCR"},
    {"KERNEL", 141, 141, "INITTASK1"},
    {"KERNEL", 142, 149, nullptr},
    {"KERNEL", 152, 152, "GETNUMTASKS"},
    {"KERNEL", 153, 153, nullptr},
    {"KERNEL", 154, 154, "GLOBALNOTIFY"},
    {"KERNEL", 193, 193, "__0040H"},
    {"KERNEL", 207, 207, "ISDBCSLEADBYTE"},
    {"KERNEL", 208, 208, nullptr},
    {"KERNEL", 0, 0, nullptr},

    // USER.
    {"USER", 1, 1, "MESSAGEBOX"},
    {"USER", 8, 8, "KKGETIDEALFONT"},
    {"USER", 9, 9, nullptr},
    {"USER", 10, 10, "SETTIMER"},
    {"USER", 182, 182, "KILLSYSTEMTIMER"},
    {"USER", 183, 183, "GETCARETPOS"},
    {"USER", 184, 184, nullptr},
    {"USER", 185, 185, "GRAYSTRING"},
    {"USER", 341, 341, "_FFFE_FARFRAME"},
    {"USER", 420, 420, "_WSPRINTF"},
    {"USER", 473, 473, "ANSIPREV"},
    {"USER", 474, 499, nullptr},
    {"USER", 500, 500, "FARCALLNETDRIVER"},
    {"USER", 520, 520, "WNETGETERRORTEXT"},
    {"USER", 521, 521, nullptr},
    {"USER", -520, -520, nullptr},

    {"LZEXPAND", 1, 1, "LZCOPY"},
    {"LZEXPAND", 7, 7, "WEP"},
    {"LZEXPAND", 8, 8, nullptr},

    {"WIFEMAN", 1, 1, "FDILOADFONTFILE"},
    {"WIFEMAN", 11, 11, "FDICONVERTFONTFILE"},
    {"WIFEMAN", 12, 13, nullptr},
    {"WIFEMAN", 14, 14, "MIMADDFONTDRIVER"},
    {"WIFEMAN", 63, 63, "FCMGETEUDCFB"},
    {"WIFEMAN", 64, 127, nullptr},
    {"WIFEMAN", 128, 128, "DIAGLOCALLOCKANYTHING"},
    {"WIFEMAN", 151, 151, "DELAYEDINIT"},
    {"WIFEMAN", 152, 152, nullptr},

    {"WIN87EM", 1, 1, "__FPMATH"},
    {"WIN87EM", 2, 2, "WEP"},
    {"WIN87EM", 5, 5, "__WIN87EMSAVE"},
    {"WIN87EM", 6, 6, nullptr},

    {"WINNLS", 1, 1, "INQUIREWINNLS"},
    {"WINNLS", 2, 2, "HOOKKEYBOARDMESSAGE"},
    {"WINNLS", 3, 5, nullptr},
    {"WINNLS", 6, 6, "SENDIMEMESSAGE"},
    {"WINNLS", 20, 20, "IMPADDIME"},
    {"WINNLS", 27, 27, "IMPSETDEFAULTIME"},
    {"WINNLS", 28, 28, nullptr},

    {"BEEP", 1, 1, "OPENSOUND"},
    {"BEEP", 19, 19, "WEP"},
    {"BEEP", 20, 20, nullptr},

    {"COMM", 1, 1, "INICOM"},
    {"COMM", 16, 16, "WEP"},
    {"COMM", 18, 18, "REACTIVATEOPENCOMMPORTS"},
    {"COMM", 19, 19, nullptr},

    // EGCN4: names shared with GDI under other ordinals, and clipped names.
    {"EGCN4", 1, 1, "BITBLT"},
    {"EGCN4", 14, 14, "EXTTEXTOUT"},
    {"EGCN4", 21, 21, "DIBSCREENBLT"},
    {"EGCN4", 22, 89, nullptr},
    {"EGCN4", 90, 90, "DO_POLYLINES"},
    {"EGCN4", 101, 101, "INQUIR"},
    {"EGCN4", 102, 102, "SETCURSO"},
    {"EGCN4", 103, 103, "MOVECURSO"},
    {"EGCN4", 104, 104, "CHECKCURSO"},
    {"EGCN4", 400, 400, "PEXTTEXTOU"},
    {"EGCN4", 500, 500, "USERREPAINTDISABLE"},
    {"EGCN4", 501, 501, nullptr},
    {"EGCN4", INT16_MAX, INT16_MAX, nullptr},

    {"KEYBOARD", 1, 1, "INQUIRE"},
    {"KEYBOARD", 2, 2, "ENABLE"},
    {"KEYBOARD", 8, 99, nullptr},
    {"KEYBOARD", 100, 100, "SCREENSWITCHENABL"},
    {"KEYBOARD", 136, 136, "ENABLEKBSYSREQ"},
    {"KEYBOARD", 137, 137, nullptr},

    {"MOUSE", 1, 1, "INQUIRE"},
    {"MOUSE", 5, 5, "WEP"},
    {"MOUSE", 6, 6, nullptr},

    {"SYSTEM", 1, 1, "INQUIRESYSTEM"},
    {"SYSTEM", 3, 3, "KILLSYSTEMTIMER"},
    {"SYSTEM", 10, 10, "WEP"},
    {"SYSTEM", 12, 12, nullptr},
    {"SYSTEM", 13, 13, "INQUIRELONGINTS"},
    {"SYSTEM", 20, 20, "A20_PROC"},
    {"SYSTEM", 21, 21, nullptr},
    {"SYSTEM", -1, -1, nullptr},
};

TEST(FindOrdinalName, GivesTheRowNameOrNothing) {
  for (const LookupCase &c : lookup_cases) {
    const int16_t module = module_index(c.module);
    ASSERT_GE(module, 0) << c.module;
    for (int ordinal = c.first; ordinal <= c.last; ++ordinal) {
      SCOPED_TRACE(testing::Message() << c.module << " " << ordinal);
      EXPECT_STREQ(find_ordinal_name(module, static_cast<int16_t>(ordinal)),
                   c.name);
    }
  }
}

// Whether two annotations say the same, field by field.
bool same(const Annotation &a, const Annotation &b) {
  return a.present == b.present && a.name == b.name && a.length == b.length &&
         a.module == b.module && a.ordinal == b.ordinal;
}

// Through the memo of the last lookup of each module, every ordinal of
// every module gives what the lookup gives, when first looked up and when
// repeated, with the modules taking turns; and the annotation names the
// module and ordinal it was looked up with.
TEST(LookupMemo, GivesWhatTheLookupGives) {
  lookup::Memo memo;
  int mismatches = 0;
  for (int32_t ordinal = INT16_MIN; ordinal <= INT16_MAX; ++ordinal) {
    const auto o = static_cast<int16_t>(ordinal);
    if (o == 0)
      continue; // no ordinal is looked up
    for (int16_t module = 0; module < module_count; ++module)
      for (int time = 0; time < 2; ++time) {
        const Annotation direct = lookup::annotation_in(module, o);
        const Annotation memoised = lookup::annotation_in(module, o, &memo);
        if ((!same(direct, memoised) || direct.module != module ||
             direct.ordinal != o) &&
            ++mismatches <= 5)
          ADD_FAILURE() << module_table[module].name << " " << ordinal
                        << (time == 0 ? " first" : " again");
      }
  }
  EXPECT_EQ(mismatches, 0);
}

} // namespace
