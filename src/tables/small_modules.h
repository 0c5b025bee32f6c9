// Ordinal-to-name rows of the ten smaller modules, LZEXPAND to SYSTEM, in
// directory order. Each array is in ascending ordinal order. The short
// arrays are kept one row per line like the large ones.
#pragma once

#include "tables.h"

namespace tables {

// clang-format off
inline constexpr ListedRow lzexpand[] = {
    {1, "LZCOPY"},
    {2, "LZOPENFILE"},
    {3, "LZINIT"},
    {4, "LZSEEK"},
    {5, "LZREAD"},
    {6, "LZCLOSE"},
    {7, "WEP"},
};
// clang-format on

// clang-format off
inline constexpr ListedRow wifeman[] = {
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

// clang-format off
inline constexpr ListedRow win87em[] = {
    {1, "__FPMATH"},
    {2, "WEP"},
    {3, "__WIN87EMINFO"},
    {4, "__WIN87EMRESTORE"},
    {5, "__WIN87EMSAVE"},
};
// clang-format on

// clang-format off
inline constexpr ListedRow winnls[] = {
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

// clang-format off
inline constexpr ListedRow beep[] = {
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

// clang-format off
inline constexpr ListedRow comm[] = {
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

// clang-format off
inline constexpr ListedRow egcn4[] = {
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

// clang-format off
inline constexpr ListedRow keyboard[] = {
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

// clang-format off
inline constexpr ListedRow mouse[] = {
    {1, "INQUIRE"},
    {2, "ENABLE"},
    {3, "DISABLE"},
    {4, "MOUSEGETINTVECT"},
    {5, "WEP"},
};
// clang-format on

// clang-format off
inline constexpr ListedRow system[] = {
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

} // namespace tables
