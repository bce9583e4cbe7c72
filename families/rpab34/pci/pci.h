// The item procedures the connection and the control classes call: product
// and warranty information, the serial number, modes and factory settings.
// Each returns a PCI status and stores it in the phone data block.
#pragma once

#include <plat/types.h>

// Product information by item (sub-command 200) into a text buffer: 301
// when the phone has none, 52 when the text had to be cut to the size.
WORD rq_pci_prod_info_read(WORD item, LPSTR buffer, WORD size);
// Product information texts (sub-command 202): items 257, 258 and 306.
WORD rq_pci_prod_info_text_read(WORD item, LPSTR buffer, WORD size);
// Warranty items 256 to 261 (sub-command 204) as texts.
WORD rq_pci_warranty_read(WORD item, LPSTR buffer, WORD size);
// Warranty items written (sub-command 205): 52 for a text that is refused.
WORD rq_pci_warranty_write(WORD item, LPCSTR text);
// The serial number as "ssssss/ss/ssssss/s" (buffer of more than 18).
WORD rq_pci_serial_number_read(LPSTR buffer, WORD size);
// Modes 256 (local), 257 (read the tuning parameter block), 258 (receiver
// control), 259 (all three) and 261 (normal: the phone's extra message is
// awaited for up to 5 s).
WORD rq_pci_mode_set(WORD item);
// Factory settings 256, 257, 258, 260, 262, 263 and 264 (15 s).
WORD rq_pci_factory_set(WORD item);
