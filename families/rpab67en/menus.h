// The ids of RPAB67EN's own menus (its other ids are the shared sources').
#pragma once

// After the normal-mode initialisation: the projects without the LCD, and
// those with it.
#define IDR_MENU_OTHER_PROJECTS 3
#define IDR_MENU_LCD_PROJECTS 4
