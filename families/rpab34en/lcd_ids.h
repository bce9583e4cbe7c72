// Ids of the LCD tunings' templates (rpab34en_lcd.rc).
#pragma once

#define IDD_LCD_DISPLAY 312
#define IDD_LCD_AD 317

#define IDC_LCD_CONTRAST_BAR 1096
#define IDC_LCD_CONTRAST_TEXT 1095
#define IDC_LCD_TEMPERATURE 1101
