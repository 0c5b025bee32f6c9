// Ordinal-to-name rows of the ten smaller modules, LZEXPAND to SYSTEM, in
// directory order. Each array is in ascending ordinal order. The short
// arrays are kept one row per line like the large ones.
#include "tables.h"

namespace tables {

// clang-format off
constexpr ListedRow lzexpand_listed[] = {
    {1, "LZCOPY"},
    {2, "LZOPENFILE"},
    {3, "LZINIT"},
    {4, "LZSEEK"},
    {5, "LZREAD"},
    {6, "LZCLOSE"},
    {7, "WEP"},
};
// clang-format on
static_assert(rows_are_valid(lzexpand_listed, lzexpand_rows));
// The array goes in as a template argument and not as a function argument, so its contents stay
// usable in constant expressions inside module_rows. That needs an array with static storage,
// which is why it sits at namespace scope and not inside a function. Because the result is
// constexpr, it is worked out during compilation, and a list that cannot be converted stops the
// build rather than failing in a run. The same lzexpand_rows appears in the check, in the result
// type and in the call, so a row added or removed has to be weighed against that one constant.
constexpr ModuleRows<lzexpand_rows> lzexpand_module =
    module_rows<lzexpand_rows, lzexpand_listed>();

// clang-format off
constexpr ListedRow wifeman_listed[] = {
    {1, "FDILOADFONTFILE"},
    {2, "FDIUNLOADFONTFILE"},
    {3, "FDIQUERYFACES"},
    {4, "FDIOPENFONTCONTEXT"},
    {5, "FDISETFONTCONTEXT"},
    {6, "FDICLOSEFONTCONTEXT"},
    {7, "FDIQUERYFACEATTR"},
    {8, "FDIQUERYCHARATTR"},
    {9, "FDICONTROL"},
    {10, "FDICLAIMFONTFILE"},
    {11, "FDICONVERTFONTFILE"},
    {14, "MIMADDFONTDRIVER"},
    {15, "MIMADDFONTPACK"},
    {16, "MIMREMOVEFONTDRIVER"},
    {17, "MIMREMOVEFONTPACK"},
    {18, "MIMENUMFONTDRIVERS"},
    {19, "MIMENUMFONTPACKS"},
    {20, "MIMOPENFONTCONTEXT"},
    {21, "MIMCLOSEFONTCONTEXT"},
    {22, "MIMGETINFORMATIONS"},
    {23, "MISCISDBCSLEADBYTE"},
    {24, "MISCSETERROINFO"},
    {25, "MISCGETERROINFO"},
    {26, "UBSTRLEN"},
    {27, "UBSTRCPY"},
    {28, "UBSTRNCPY"},
    {29, "UBSTRCAT"},
    {30, "UBSTRCMP"},
    {31, "ASCIZTOUZ"},
    {32, "UZTOASCIZ"},
    {33, "MISCWARNINGMESSAGE"},
    {34, "MISCWARNINGMESSAGEWITHARGUMENT"},
    {35, "FCMCREATECACHEBUFFER"},
    {36, "FCMDELETECACHEBUFFER"},
    {37, "FCMREQUESTIMAGES"},
    {38, "FCMRELEASEIMAGES"},
    {39, "FCMREQUESTDEFAULTFB"},
    {40, "FCMRELEASEDEFAULTFB"},
    {41, "FCMCALCULATETEXTEXTENT"},
    {42, "FCMCALCULATEOUTPUTPOSITIONS"},
    {43, "FCMCLEANUP"},
    {44, "FCMENUMFONTBUFFERS"},
    {45, "MISCGETVERSION"},
    {46, "MISCCONVERTFONTFAMILY"},
    {47, "MISCCONVERTCHARSET"},
    {48, "MISCIFIMETRICSTOLOGFONT"},
    {49, "MISCIFIMETRICSTOTEXTMETRICS"},
    {50, "MISCMAKETEXTXFORM"},
    {51, "FCMCALCBYTEWIDTH"},
    {52, "FCMFORCECACHEIN"},
    {53, "FCMVALIDATEFC"},
    {54, "FCMUNVALIDATEFC"},
    {55, "FCMQUERYFACEATTR"},
    {56, "FCMPROCESSDEVICECONTROL"},
    {57, "MISCTRANCATESTRING"},
    {58, "MISCADDHUGEPTR"},
    {59, "MISCGETSEGMENTINCREMENT"},
    {60, "MISCISWIFECONTROL"},
    {61, "MISCISGAIJICONTROL"},
    {62, "FCMGETEUDCLEADBYTERANGE"},
    {63, "FCMGETEUDCFB"},
    {128, "DIAGLOCALLOCKANYTHING"},
    {129, "DIAGLOCALUNLOCKANYTHING"},
    {130, "DIAGGETCONFIRMSTRING"},
    {131, "DIAGSELFCHECK"},
    {132, "DIAGSELFCHECKANDWARNING"},
    {150, "DEBUGASSERTION"},
    {151, "DELAYEDINIT"},
};
// clang-format on
static_assert(rows_are_valid(wifeman_listed, wifeman_rows));
// Ordinals here are not positions. 12 and 13 have no row, so ordinal 14 sits at index 11 and 63 at
// index 60; after the next gap 128 follows at index 61, and 151 is the last, at index 67. The list
// has 68 rows although its ordinals reach 151, so a count taken from the last ordinal would be
// wrong.
constexpr ModuleRows<wifeman_rows> wifeman_module =
    module_rows<wifeman_rows, wifeman_listed>();

// clang-format off
constexpr ListedRow win87em_listed[] = {
    {1, "__FPMATH"},
    {2, "WEP"},
    {3, "__WIN87EMINFO"},
    {4, "__WIN87EMRESTORE"},
    {5, "__WIN87EMSAVE"},
};
// clang-format on
static_assert(rows_are_valid(win87em_listed, win87em_rows));
// WEP is ordinal 2 here but 7 in the LZEXPAND list, and it turns up under other ordinals in
// further lists below. An ordinal or a name therefore identifies a row only together with its
// module, which is why the lists stay separate objects.
constexpr ModuleRows<win87em_rows> win87em_module =
    module_rows<win87em_rows, win87em_listed>();

// clang-format off
constexpr ListedRow winnls_listed[] = {
    {1, "INQUIREWINNLS"},
    {2, "HOOKKEYBOARDMESSAGE"},
    {6, "SENDIMEMESSAGE"},
    {10, "WINNLSSETKEYBOARDHOOK"},
    {11, "WINNLSSETIMEHANDLE"},
    {12, "WINNLSSETIMESTATUS"},
    {14, "WINNLSSETIMEHOTKEY"},
    {15, "WINNLSGETIMEHOTKEY"},
    {16, "WINNLSENABLEIME"},
    {17, "WINNLSGETKEYSTATE"},
    {20, "IMPADDIME"},
    {21, "IMPDELETEIME"},
    {22, "IMPQUERYIME"},
    {23, "IMPGETIME"},
    {24, "IMPSETIME"},
    {25, "IMPMODIFYIME"},
    {26, "IMPGETDEFAULTIME"},
    {27, "IMPSETDEFAULTIME"},
};
// clang-format on
static_assert(rows_are_valid(winnls_listed, winnls_rows));
// This is the list with the most small gaps: 3 to 5, 7 to 9, 13, 18 and 19 have no row. Its 18
// rows end at ordinal 27, and ordinal 20 is at index 10. A missing ordinal is simply left out,
// with no placeholder row to hold its place.
constexpr ModuleRows<winnls_rows> winnls_module =
    module_rows<winnls_rows, winnls_listed>();

// clang-format off
constexpr ListedRow beep_listed[] = {
    {1, "OPENSOUND"},
    {2, "CLOSESOUND"},
    {3, "SETVOICEQUEUESIZE"},
    {4, "SETVOICENOTE"},
    {5, "SETVOICEACCENT"},
    {6, "SETVOICEENVELOPE"},
    {7, "SETSOUNDNOISE"},
    {8, "SETVOICESOUND"},
    {9, "STARTSOUND"},
    {10, "STOPSOUND"},
    {11, "WAITSOUNDSTATE"},
    {12, "SYNCALLVOICES"},
    {13, "COUNTVOICENOTES"},
    {14, "GETTHRESHOLDEVENT"},
    {15, "GETTHRESHOLDSTATUS"},
    {16, "SETVOICETHRESHOLD"},
    {17, "DOBEEP"},
    {18, "MYOPENSOUND"},
    {19, "WEP"},
};
// clang-format on
static_assert(rows_are_valid(beep_listed, beep_rows));
// The ordinals run from 1 to 19 without a gap, so ordinal n happens to sit at index n - 1. That
// holds for this list but not for its neighbours with gaps, so it is no rule to build on.
constexpr ModuleRows<beep_rows> beep_module =
    module_rows<beep_rows, beep_listed>();

// clang-format off
constexpr ListedRow comm_listed[] = {
    {1, "INICOM"},
    {2, "SETCOM"},
    {3, "SETQUE"},
    {4, "RECCOM"},
    {5, "SNDCOM"},
    {6, "CTX"},
    {7, "TRMCOM"},
    {8, "STACOM"},
    {9, "CEXTFCN"},
    {10, "CFLUSH"},
    {11, "CEVT"},
    {12, "CEVTGET"},
    {13, "CSETBRK"},
    {14, "CCLRBRK"},
    {15, "GETDCB"},
    {16, "WEP"},
    {17, "SUSPENDOPENCOMMPORTS"},
    {18, "REACTIVATEOPENCOMMPORTS"},
};
// clang-format on
static_assert(rows_are_valid(comm_listed, comm_rows));
// Also without gaps, 18 rows for ordinals 1 to 18. A new row with a higher ordinal belongs at the
// end, since the order of the rows is the order of the ordinals and not of the names.
constexpr ModuleRows<comm_rows> comm_module =
    module_rows<comm_rows, comm_listed>();

// clang-format off
constexpr ListedRow egcn4_listed[] = {
    {1, "BITBLT"},
    {2, "COLORINFO"},
    {3, "CONTROL"},
    {4, "DISABLE"},
    {5, "ENABLE"},
    {6, "ENUMDFONTS"},
    {7, "ENUMOBJ"},
    {8, "OUTPUT"},
    {9, "PIXEL"},
    {10, "REALIZEOBJECT"},
    {11, "STRBLT"},
    {12, "SCANLR"},
    {13, "DEVICEMODE"},
    {14, "EXTTEXTOUT"},
    {15, "GETCHARWIDTH"},
    {16, "DEVICEBITMAP"},
    {17, "FASTBORDER"},
    {18, "SETATTRIBUTE"},
    {19, "DEVICEBITMAPBITS"},
    {20, "CREATEBITMAP"},
    {21, "DIBSCREENBLT"},
    {90, "DO_POLYLINES"},
    {91, "DO_SCANLINES"},
    {101, "INQUIR"},
    {102, "SETCURSO"},
    {103, "MOVECURSO"},
    {104, "CHECKCURSO"},
    {400, "PEXTTEXTOU"},
    {401, "PSTRBLT"},
    {402, "REXTTEXTOUT"},
    {403, "RSTRBLT"},
    {404, "PWIFEEXTTEXTOUT"},
    {405, "PWIFESTRBLT"},
    {406, "RWIFEEXTTEXTOUT"},
    {407, "RWIFESTRBLT"},
    {500, "USERREPAINTDISABLE"},
};
// clang-format on
static_assert(rows_are_valid(egcn4_listed, egcn4_rows));
// The ordinals come in five groups: 1 to 21, 90 and 91, 101 to 104, 400 to 407, and 500. That
// makes 36 rows, with 90 at index 21, 400 at index 27 and 500 at index 35. Values above 255 do not
// fit in one byte, so whatever holds an ordinal has to be wider than that.
constexpr ModuleRows<egcn4_rows> egcn4_module =
    module_rows<egcn4_rows, egcn4_listed>();

// clang-format off
constexpr ListedRow keyboard_listed[] = {
    {1, "INQUIRE"},
    {2, "ENABLE"},
    {3, "DISABLE"},
    {4, "TOASCII"},
    {5, "ANSITOOEM"},
    {6, "OEMTOANSI"},
    {7, "SETSPEED"},
    {100, "SCREENSWITCHENABL"},
    {126, "GETTABLESEG"},
    {127, "NEWTABLE"},
    {128, "OEMKEYSCAN"},
    {129, "VKKEYSCAN"},
    {130, "GETKEYBOARDTYPE"},
    {131, "MAPVIRTUALKEY"},
    {132, "GETKBCODEPAGE"},
    {133, "GETKEYNAMETEXT"},
    {134, "ANSITOOEMBUFF"},
    {135, "OEMTOANSIBUFF"},
    {136, "ENABLEKBSYSREQ"},
};
// clang-format on
static_assert(rows_are_valid(keyboard_listed, keyboard_rows));
// 19 rows in three groups: 1 to 7, then 100 alone at index 7, then 126 to 136 from index 8 to 18.
// ENABLE and DISABLE are ordinals 2 and 3 here but 5 and 4 in the EGCN4 list, so rows cannot be
// copied between lists by name.
constexpr ModuleRows<keyboard_rows> keyboard_module =
    module_rows<keyboard_rows, keyboard_listed>();

// clang-format off
constexpr ListedRow mouse_listed[] = {
    {1, "INQUIRE"},
    {2, "ENABLE"},
    {3, "DISABLE"},
    {4, "MOUSEGETINTVECT"},
    {5, "WEP"},
};
// clang-format on
static_assert(rows_are_valid(mouse_listed, mouse_rows));
// Ordinals 1 to 3 carry the same names as in the keyboard list, yet the two differ from 4 on, so
// neither can stand in for the other.
constexpr ModuleRows<mouse_rows> mouse_module =
    module_rows<mouse_rows, mouse_listed>();

// clang-format off
constexpr ListedRow system_listed[] = {
    {1, "INQUIRESYSTEM"},
    {2, "CREATESYSTEMTIMER"},
    {3, "KILLSYSTEMTIMER"},
    {4, "ENABLESYSTEMTIMERS"},
    {5, "DISABLESYSTEMTIMERS"},
    {6, "GETSYSTEMMSECCOUNT"},
    {7, "GET80X87SAVESIZE"},
    {8, "SAVE80X87STATE"},
    {9, "RESTORE80X87STATE"},
    {10, "WEP"},
    {11, "JAPANINQUIRESYSTEM"},
    {13, "INQUIRELONGINTS"},
    {20, "A20_PROC"},
};
// clang-format on
static_assert(rows_are_valid(system_listed, system_rows));
// 13 rows, with 12 and 14 to 19 absent: ordinal 13 is at index 11 and ordinal 20 at index 12. The
// row count and the ordinal 13 are equal only by chance.
constexpr ModuleRows<system_rows> system_module =
    module_rows<system_rows, system_listed>();

} // namespace tables
