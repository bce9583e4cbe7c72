// The popups the menus of both libraries built from these sources share,
// for their menu scripts.
#pragma once

#include "resource.h"

// These macros are plain text for the resource compiler: using a name puts its statements where it
// stands. Every line of a macro but its last ends in a backslash; dropping one in the middle cuts
// the macro short there.
#define CONFIGURE_POPUP \
  POPUP "&Configure" \
  BEGIN \
    MENUITEM "&Options...", 57348 \
    MENUITEM "&Directories...", 57349 \
    MENUITEM "&Buses...", 57430 \
    MENUITEM "Faultlog...", 57347 \
  END

#define FAULTLOG_POPUP \
    POPUP "&Faultlog" \
    BEGIN \
      MENUITEM "&Activate Faultlog\tF9", 57346 \
      MENUITEM "&Edit Faultlog", 57358 \
    END

#define HELP_POPUP \
  POPUP "&Help" \
  BEGIN \
    MENUITEM "&Index", 57666 \
    MENUITEM "&General Help\tF1", 59393 \
    MENUITEM "&Using Help", 57667 \
    MENUITEM SEPARATOR \
    MENUITEM "&About WinVardo", 59394 \
  END

// A fragment with no BEGIN or END of its own, for use inside a popup's block. It ends with a
// separator, so the item placed after it starts a new group without adding another.
#define PRODUCT_START \
    MENUITEM "&New\tCtrl+R", 57362 \
    MENUITEM "&Open...", 57360 \
    MENUITEM "&Close", 57361 \
    MENUITEM SEPARATOR

#define PRODUCT_INITIALISE_POPUP \
  POPUP "&Product" \
  BEGIN \
    PRODUCT_START \
    POPUP "&Initialise" \
    BEGIN \
      MENUITEM "&Normal Mode\tF5", ID_INIT_NORMAL_MODE \
      MENUITEM "&Local Mode\tShift+F5", ID_INIT_LOCAL_MODE \
    END \
    FAULTLOG_POPUP \
    MENUITEM SEPARATOR \
    MENUITEM "E&xit", 57344 \
  END

#define TUNING_START \
    MENUITEM "&AFC...", ID_AFC \
    MENUITEM "&RSSI (AGC)...", ID_RSSI_AGC \
    MENUITEM SEPARATOR \
    MENUITEM "T&x Power...", ID_TX_POWER \
    MENUITEM "Tx I/&Q...", ID_TX_IQ \
    MENUITEM SEPARATOR \
    MENUITEM "&Battery A/D...", ID_BATTERY_AD \
    MENUITEM "&Charger A/D...", ID_CHARGER_AD

// The underlined letters should differ within one popup, so that a key picks its item at once: ADC
// Readings has A, so Audio takes U. An item added beside these needs a letter other than Q, R, S,
// A, U, D and C.
#define TESTING_ITEMS \
    MENUITEM "&Quick Testing (RF)...", ID_QUICK_TESTING \
    MENUITEM "&RSSI Reading...", ID_RSSI_READING \
    MENUITEM "&Self Tests...", ID_SELF_TESTS \
    MENUITEM SEPARATOR \
    MENUITEM "&ADC Readings...", ID_ADC_READINGS \
    MENUITEM SEPARATOR \
    MENUITEM "A&udio...", ID_AUDIO \
    MENUITEM "&Display...", ID_DISPLAY \
    MENUITEM SEPARATOR \
    MENUITEM "&Call Simulation...", ID_CALL_SIMULATION

#define TESTING_POPUP \
  POPUP "T&esting" \
  BEGIN \
    TESTING_ITEMS \
  END

#define VIEW_POPUP \
  POPUP "&View" \
  BEGIN \
    MENUITEM "&Quick/RF Info...", ID_QUICK_INFO \
    MENUITEM "&Phone Identity...", ID_PHONE_IDENTITY \
  END
