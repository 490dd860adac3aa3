// Tamrind's shared header: the application state, the stored settings block,
// the option bits, and the window, control, dialog and command ids.
//
// The resource scripts include this header too; the resource compiler reads
// only its "#define NAME number" lines.
#pragma once

// ---------------------------------------------------------------- windows and dialogs
#define ID_MAINWND 400
#define ID_SETTINGSWND 401
#define ID_LISTBOX 402
#define ID_PATHLABEL 403
#define ID_PATHFIELD 404
#define ID_POPUPMENU 405
#define IDD_PRODUCTINFO 406
#define IDD_PROFILEPATH 407
#define IDD_PROGRAM 408
#define ID_NOTEBOOK 410
#define IDD_TIMER 490
#define IDD_OPTIONS 500
#define IDD_COMPRESS 510

// ---------------------------------------------------------------- commands
#define IDM_SETTINGS 410
#define IDM_BITMAP 411
#define IDM_REFRESH 412
#define IDM_SELECT 413
#define IDM_DELETE 414
#define IDM_RANDOM 415
#define IDM_LOCKUP 417
#define IDM_LOCKUP_NOTICE 418
#define IDM_HELP 420
#define IDM_HELP_GENERAL 421
#define IDM_HELP_USING 422
#define IDM_PRODUCT_INFO 423

// ---------------------------------------------------------------- product information
#define ID_LOGO 430
#define ID_LOGOAREA 431
#define ID_VERSION 432
#define ID_LOGO_TIMER 24

// ---------------------------------------------------------------- message boxes (their window ids)
#define IDMB_DELETE_CONFIRM 440
#define IDMB_DELETE_ERROR 441
#define IDMB_PM_ERROR 442
#define IDMB_HELP_ERROR 443
#define IDMB_DECOMPRESS_ERROR 444
#define IDMB_COPY_ERROR 445
#define IDMB_DESKTOP_ERROR 446
#define IDMB_DESKTOP_NAME 447

// ---------------------------------------------------------------- help tables
#define ID_HELPTABLE 450
#define ID_HELPSUB_MAIN 451
#define ID_HELPSUB_PRODUCTINFO 452
#define ID_HELPSUB_SETTINGS 453
#define ID_HELPSUB_MSGBOX 454
#define IDH_GENERAL_HELP 462
#define IDH_USING_HELP 463

// ---------------------------------------------------------------- settings controls
#define ID_PROFILEPATH 480
#define ID_WORKPLACE 481
#define ID_DESKTOPNAME 482
#define ID_TARGET 483
#define ID_PROGRAM_DEFAULT 484
#define ID_PAGEHELP 485
#define ID_TIMED 491
#define ID_NOTIMED 492
#define ID_TIMEOUT 493
#define ID_TIMER_DEFAULT 494
#define ID_AT_LOCKUP 501
#define ID_AT_STARTUP 502
#define ID_SHUFFLE 503
#define ID_LOG 504
#define ID_ONLY_ON_LOCKUP 505
#define ID_OPTIONS_DEFAULT 506
#define ID_DECOMP_NONE 511
#define ID_DECOMP_PKUNZIP2 512
#define ID_DECOMP_UNSQZ2 513
#define ID_DECOMP_AUTO 514
#define ID_COMPRESS_DEFAULT 515

// The stand-alone build's Default buttons of the Options and Compress pages.
#define ID_SA_OPTIONS_DEFAULT 505
#define ID_SA_COMPRESS_DEFAULT 514

// ---------------------------------------------------------------- timers
#define ID_TIMER 322

// ---------------------------------------------------------------- option bits of flOptions
#define OPT_RANDOM_AT_LOCKUP 0x01
#define OPT_RANDOM_AT_STARTUP 0x02
#define OPT_SHUFFLE 0x04
#define OPT_LOG 0x08
#define OPT_ONLY_ON_LOCKUP 0x10

// ---------------------------------------------------------------- private messages
#define UM_INITCLIENT 4097

#ifndef TAMRIND_RC_ONLY
#include "tamrind_state.h"
#endif
