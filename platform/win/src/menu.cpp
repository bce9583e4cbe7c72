// Menus and accelerator tables.
#include "internal.h"

#include <plat/module.h>
#include <plat/resource.h>

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>

#include <algorithm>
#include <cstring>
#include <set>

namespace plat::win::detail {
namespace {

// Keeps menus and accelerator tables as heap objects whose addresses serve as handles; a set of
// the live ones lets a handle be checked before it is followed. The menu calls edit MenuItemData,
// while the Qt menus are a copy that qt_menu builds through add_item and fill_popup. A popup is
// refilled each time it opens, once the frame has handled WM_INITMENUPOPUP, but changed items of
// the bar itself show only after qt_menu runs again. A chosen item is posted to the frame as
// WM_COMMAND; an accelerator sends it directly.
std::set<MenuData*>& menus() {
  static auto* s = new std::set<MenuData*>;  // lives to the end of the process
  return *s;
}

struct AccelData {
  std::vector<plat::res::Accel> entries;
};
std::set<AccelData*>& accels() {
  static auto* s = new std::set<AccelData*>;  // lives to the end of the process
  return *s;
}

// Being in the set is what makes the handle valid for menu_of; DestroyMenu takes it out again and
// frees the object.
HMENU new_menu(bool popup) {
  auto* m = new MenuData;
  m->is_popup = popup;
  menus().insert(m);
  return reinterpret_cast<HMENU>(m);
}

// Finds an item by command id (searching popups) or by position.
MenuItemData* locate(HMENU menu, UINT item, UINT flags, MenuData** owner = nullptr, int* pos = nullptr) {
  MenuData* m = menu_of(menu);
  if (!m) return nullptr;
  // A position counts in this menu alone; popups are not entered.
  if (flags & MF_BYPOSITION) {
    if (item >= m->items.size()) return nullptr;
    if (owner) *owner = m;
    if (pos) *pos = static_cast<int>(item);
    // The pointer leads into the items vector, so it is good only until an item is inserted or
    // erased there.
    return &m->items[item];
  }
  for (std::size_t i = 0; i < m->items.size(); ++i) {
    MenuItemData& it = m->items[i];
    // The search runs depth first in item order, so the first of duplicate ids wins. A popup item
    // never matches by command. `owner` may be a nested popup, which is why callers insert and
    // erase through it and not through the menu they were given.
    if (!it.popup && !(it.flags & MF_SEPARATOR) && it.id == item) {
      if (owner) *owner = m;
      if (pos) *pos = static_cast<int>(i);
      return &it;
    }
    if (it.popup)
      if (MenuItemData* r = locate(it.popup, item, flags, owner, pos)) return r;
  }
  return nullptr;
}

HMENU build(const plat::res::MenuItem* items, WORD count, bool popup) {
  HMENU m = new_menu(popup);
  for (WORD i = 0; i < count; ++i) {
    const plat::res::MenuItem& it = items[i];
    MenuItemData d;
    // A std::string cannot be made from a null pointer, so an item without text gets an empty one.
    d.text = it.text ? it.text : "";
    d.id = it.id;
    d.flags = it.flags;
    // Later code tests `popup` rather than the flag to tell a submenu from a command.
    if (it.flags & plat::res::kMenuPopup) d.popup = build(it.children, it.child_count, true);
    menu_of(m)->items.push_back(d);
  }
  return m;
}

QString qs(const std::string& s) { return QString::fromStdString(plat::text::ansi_to_utf8(s)); }

void fill_popup(QMenu* qm, HWND frame, HMENU menu);

// `into` is either a QMenuBar or a QMenu; the static_cast further down relies on it. A separator
// directly in the bar is left out.
void add_item(QWidget* into, HWND frame, HMENU menu, std::size_t index) {
  MenuItemData& it = menu_of(menu)->items[index];
  if (it.flags & MF_SEPARATOR) {
    if (auto* qm = dynamic_cast<QMenu*>(into)) qm->addSeparator();
    return;
  }
  bool enabled = !(it.flags & (MF_GRAYED | MF_DISABLED));
  if (it.popup) {
    auto* sub = new QMenu(qs(it.text), into);
    // The lambdas below keep the handle, not a reference to the item: the items vector may move
    // while the widget lives, and fill_popup can still check a handle whose menu was destroyed.
    HMENU popup = it.popup;
    int pos = static_cast<int>(index);
    auto* bar = dynamic_cast<QMenuBar*>(into);
    if (bar) {
      // A popup of the bar opening and closing is the frame's menu loop; a
      // command chosen in it is posted as it closes.
      QObject::connect(sub, &QMenu::aboutToShow, [frame] { SendMessage(frame, WM_ENTERMENULOOP, FALSE, 0); });
      QObject::connect(sub, &QMenu::aboutToHide, [frame] { SendMessage(frame, WM_EXITMENULOOP, FALSE, 0); });
    }
    // Connected after the loop messages above because Qt runs slots in the order of connection:
    // the frame gets WM_ENTERMENULOOP before WM_INITMENUPOPUP. The message is sent, not posted, so
    // the handler's changes are in the items when the refill reads them.
    QObject::connect(sub, &QMenu::aboutToShow, [sub, frame, popup, pos] {
      menu_init_popup(frame, popup, pos);
      fill_popup(sub, frame, popup);
    });
    // Filled at once too, so the actions, nested popups included, exist before the first opening.
    fill_popup(sub, frame, popup);
    sub->setEnabled(enabled);
    if (bar) bar->addMenu(sub);
    else static_cast<QMenu*>(into)->addMenu(sub);
    return;
  }
  auto* a = new QAction(qs(it.text), into);
  a->setEnabled(enabled);
  // Checkable must come first, as Qt ignores setChecked on an action that is not. An unchecked
  // item stays uncheckable.
  a->setCheckable(it.flags & MF_CHECKED);
  a->setChecked(it.flags & MF_CHECKED);
  UINT id = it.id;
  // Posted, so the command is handled from the message loop and not inside Qt's signal.
  QObject::connect(a, &QAction::triggered, [frame, id] { PostMessage(frame, WM_COMMAND, id, 0); });
  into->addAction(a);
}

void fill_popup(QMenu* qm, HWND frame, HMENU menu) {
  // Rebuilt each time it opens, after WM_INITMENUPOPUP has set the items' states.
  for (QAction* a : qm->actions()) {
    qm->removeAction(a);
    // Deletion waits for the event loop, since a refill runs inside the menu's own aboutToShow
    // signal.
    if (a->parent() == qm) a->deleteLater();
  }
  MenuData* m = menu_of(menu);
  // A popup destroyed in the meantime is left empty.
  if (!m) return;
  for (std::size_t i = 0; i < m->items.size(); ++i) add_item(qm, frame, menu, i);
}

}  // namespace

// Only compares the address with the set and never reads through it, so null, stale or foreign
// handles give nullptr.
MenuData* menu_of(HMENU m) {
  auto* d = reinterpret_cast<MenuData*>(m);
  return menus().count(d) ? d : nullptr;
}

// Replaces the whole bar instead of updating it. The old one is hidden first because deleteLater
// keeps it alive until the event loop runs. With no valid menu no bar is made, yet the frame is
// laid out again in either case, after w.menubar is settled.
void qt_menu(Window& w) {
  if (!w.outer || (w.style & WS_CHILD)) return;
  if (w.menubar) {
    w.menubar->hide();
    w.menubar->deleteLater();
    w.menubar = nullptr;
  }
  if (menu_of(w.menu)) {
    auto* bar = new QMenuBar(w.outer);
    MenuData* m = menu_of(w.menu);
    for (std::size_t i = 0; i < m->items.size(); ++i) add_item(bar, w.handle, w.menu, i);
    bar->show();
    w.menubar = bar;
  }
  qt_layout_frame(w);
}

void menu_init_popup(HWND frame, HMENU popup, int index) {
  // The low word is the popup's position in its parent; the zero high word says it is not the
  // window menu.
  SendMessage(frame, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup), MAKELONG(static_cast<WORD>(index), 0));
}

}  // namespace plat::win::detail

using namespace plat::win::detail;

HMENU CreateMenu() { return new_menu(false); }
HMENU CreatePopupMenu() { return new_menu(true); }

BOOL DestroyMenu(HMENU menu) {
  MenuData* m = menu_of(menu);
  if (!m) return FALSE;
  // Popups belong to the menu that holds them and go with it; one already destroyed is refused by
  // menu_of and does no harm.
  for (auto& it : m->items)
    if (it.popup) DestroyMenu(it.popup);
  for (HWND h : plat::win::top_level_windows())
    if (Window* w = get_local(h); w && w->menu == menu) {
      // Cleared before qt_menu, which would otherwise build a new bar from the menu about to be
      // freed.
      w->menu = nullptr;
      qt_menu(*w);
    }
  menus().erase(m);
  delete m;
  return TRUE;
}

// Each call builds a separate menu, so changes to one do not show in another loaded from the same
// template. LoadMenu passes find_menu's result straight in, and null comes out as a null handle.
HMENU LoadMenuIndirect(const plat::res::Menu* tmpl) {
  if (!tmpl) return nullptr;
  return build(tmpl->items, tmpl->count, false);
}

HMENU LoadMenu(HINSTANCE instance, LPCSTR name) {
  return LoadMenuIndirect(plat::res::find_menu(instance, name));
}

HMENU GetMenu(HWND window) {
  Window* w = get_local(window);
  return w && !(w->style & WS_CHILD) ? w->menu : nullptr;
}

// The window's previous menu is detached but not destroyed. A null menu removes the bar.
BOOL SetMenu(HWND window, HMENU menu) {
  Window* w = get_local(window);
  if (!w || (w->style & WS_CHILD)) return FALSE;
  w->menu = menu;
  qt_menu(*w);
  return TRUE;
}

BOOL DrawMenuBar(HWND window) {
  Window* w = get_local(window);
  if (!w) return FALSE;
  // Rebuilds the bar, which brings edits of its top-level items to the screen.
  qt_menu(*w);
  return TRUE;
}

HMENU GetSubMenu(HMENU menu, int pos) {
  MenuData* m = menu_of(menu);
  if (!m || pos < 0 || pos >= static_cast<int>(m->items.size())) return nullptr;
  return m->items[static_cast<std::size_t>(pos)].popup;
}

int GetMenuItemCount(HMENU menu) {
  MenuData* m = menu_of(menu);
  return m ? static_cast<int>(m->items.size()) : -1;
}

UINT GetMenuItemID(HMENU menu, int pos) {
  MenuData* m = menu_of(menu);
  if (!m || pos < 0 || pos >= static_cast<int>(m->items.size())) return 0xFFFFFFFF;
  const MenuItemData& it = m->items[static_cast<std::size_t>(pos)];
  // A popup has no command id, so it gives the same value as a bad position.
  return it.popup ? 0xFFFFFFFF : it.id;
}

UINT GetMenuState(HMENU menu, UINT item, UINT flags) {
  MenuItemData* it = locate(menu, item, flags);
  if (!it) return 0xFFFFFFFF;
  UINT s = it->flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_SEPARATOR | MF_MENUBREAK | MF_MENUBARBREAK);
  // A popup's item count goes above the low byte: three items add 0x300. Popups get here by
  // position only, as locate does not match them by command.
  if (it->popup) s |= MF_POPUP | (static_cast<UINT>(GetMenuItemCount(it->popup)) << 8);
  return s;
}

int GetMenuString(HMENU menu, UINT item, LPSTR out, int size, UINT flags) {
  MenuItemData* it = locate(menu, item, flags);
  if (!it) return 0;
  // Without a buffer the full length is returned, not counting the NUL.
  if (!out || size <= 0) return static_cast<int>(it->text.size());
  // Room is kept for the NUL: ten characters into size 5 copies 4, ends at out[4] and returns 4.
  int n = std::min<int>(static_cast<int>(it->text.size()), size - 1);
  std::memcpy(out, it->text.data(), static_cast<std::size_t>(n));
  out[n] = 0;
  return n;
}

static MenuItemData make_item(UINT flags, UINT_PTR id_or_popup, LPCSTR text) {
  MenuItemData d;
  // These bits tell the call what to do and are no state of the item, so they are not stored.
  d.flags = flags & ~(MF_BYPOSITION | MF_APPEND | MF_CHANGE | MF_DELETE | MF_REMOVE);
  if (flags & MF_POPUP) d.popup = reinterpret_cast<HMENU>(id_or_popup);
  else d.id = static_cast<UINT>(id_or_popup);
  if (text && !(flags & MF_SEPARATOR)) d.text = text;
  return d;
}

BOOL AppendMenu(HMENU menu, UINT flags, UINT_PTR id_or_popup, LPCSTR text) {
  MenuData* m = menu_of(menu);
  if (!m) return FALSE;
  m->items.push_back(make_item(flags, id_or_popup, text));
  return TRUE;
}

BOOL InsertMenu(HMENU menu, UINT position, UINT flags, UINT_PTR id_or_popup, LPCSTR text) {
  MenuData* m = menu_of(menu);
  if (!m) return FALSE;
  if (flags & MF_BYPOSITION) {
    // Any position past the end, 0xFFFFFFFF included, appends.
    std::size_t at = position >= m->items.size() ? m->items.size() : position;
    m->items.insert(m->items.begin() + static_cast<long>(at), make_item(flags, id_or_popup, text));
    return TRUE;
  }
  MenuData* owner = nullptr;
  int pos = 0;
  // By command, the new item goes before the one found, in whichever popup holds it; an unknown id
  // appends to `menu` itself.
  if (!locate(menu, position, flags, &owner, &pos)) {
    m->items.push_back(make_item(flags, id_or_popup, text));
    return TRUE;
  }
  owner->items.insert(owner->items.begin() + pos, make_item(flags, id_or_popup, text));
  return TRUE;
}

// Replaces the whole item, so state not passed again is lost: without MF_CHECKED in `flags` a
// checked item becomes unchecked.
BOOL ModifyMenu(HMENU menu, UINT position, UINT flags, UINT_PTR id_or_popup, LPCSTR text) {
  MenuItemData* it = locate(menu, position, flags);
  if (!it) return FALSE;
  *it = make_item(flags, id_or_popup, text);
  return TRUE;
}

// A removed popup stays alive and can be attached elsewhere; DeleteMenu destroys it.
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags) {
  MenuData* owner = nullptr;
  int pos = 0;
  if (!locate(menu, position, flags, &owner, &pos)) return FALSE;
  owner->items.erase(owner->items.begin() + pos);
  return TRUE;
}

BOOL DeleteMenu(HMENU menu, UINT position, UINT flags) {
  MenuData* owner = nullptr;
  int pos = 0;
  MenuItemData* it = locate(menu, position, flags, &owner, &pos);
  if (!it) return FALSE;
  // Read before the erase, which invalidates `it`.
  HMENU popup = it->popup;
  owner->items.erase(owner->items.begin() + pos);
  if (popup) DestroyMenu(popup);
  return TRUE;
}

BOOL EnableMenuItem(HMENU menu, UINT item, UINT flags) {
  MenuItemData* it = locate(menu, item, flags);
  if (!it) return -1;
  BOOL old = static_cast<BOOL>(it->flags & (MF_GRAYED | MF_DISABLED));
  // Both bits are replaced together, so flags with neither of them enable the item. The return
  // value is the old pair, or -1 for no such item.
  it->flags = (it->flags & ~static_cast<UINT>(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
  return old;
}

DWORD CheckMenuItem(HMENU menu, UINT item, UINT flags) {
  MenuItemData* it = locate(menu, item, flags);
  if (!it) return 0xFFFFFFFF;
  DWORD old = it->flags & MF_CHECKED;
  it->flags = (it->flags & ~static_cast<UINT>(MF_CHECKED)) | (flags & MF_CHECKED);
  return old;
}

// There is no system menu; edits tried on the null handle fail in menu_of.
HMENU GetSystemMenu(HWND, BOOL) { return nullptr; }

HACCEL LoadAcceleratorsIndirect(const plat::res::AccelTable* tmpl) {
  if (!tmpl) return nullptr;
  auto* a = new AccelData;
  // The entries are copied, so the table does not depend on the template afterwards.
  a->entries.assign(tmpl->entries, tmpl->entries + tmpl->count);
  accels().insert(a);
  return reinterpret_cast<HACCEL>(a);
}

HACCEL LoadAccelerators(HINSTANCE instance, LPCSTR name) {
  return LoadAcceleratorsIndirect(plat::res::find_accel(instance, name));
}

// Returns 1 when the key was used up, 0 when the caller should go on with the message. The first
// matching entry decides.
int TranslateAccelerator(HWND window, HACCEL accel, MSG* msg) {
  auto* a = reinterpret_cast<AccelData*>(accel);
  if (!accels().count(a) || !msg) return 0;
  if (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN) return 0;
  int vk = static_cast<int>(msg->wParam);
  bool shift = GetKeyState(VK_SHIFT) < 0, ctrl = GetKeyState(VK_CONTROL) < 0,
       alt = msg->message == WM_SYSKEYDOWN || GetKeyState(VK_MENU) < 0;
  for (const auto& e : a->entries) {
    bool match;
    if (e.flags & plat::res::kAccelVirtKey) {
      // Modifiers must match exactly: an entry for Ctrl+S does not fire on Ctrl+Shift+S.
      match = e.key == vk && shift == ((e.flags & plat::res::kAccelShift) != 0) &&
              ctrl == ((e.flags & plat::res::kAccelControl) != 0) && alt == ((e.flags & plat::res::kAccelAlt) != 0);
    } else if (e.key < 32) {
      // A control character stands for Ctrl and a letter: key 3 gives '@' + 3 = 'C', so Ctrl+C
      // matches.
      match = ctrl && !alt && vk == '@' + e.key;
    } else {
      // Virtual-key codes of letters are upper case, hence toupper. An entry 'a' wants Shift up;
      // 'A' matches either way.
      match = !ctrl && !alt && std::toupper(e.key) == vk && (e.key >= 'a' ? !shift : true);
    }
    if (!match) continue;
    // A command whose menu item is grayed does not fire.
    if (HMENU m = GetMenu(window)) {
      UINT state = GetMenuState(m, e.cmd, MF_BYCOMMAND);
      // The key still counts as used. A command found in no menu gives 0xFFFFFFFF and fires.
      if (state != 0xFFFFFFFF && (state & (MF_GRAYED | MF_DISABLED))) return 1;
    }
    // The 1 in the high word marks an accelerator; a menu choice has 0 there.
    SendMessage(window, WM_COMMAND, MAKELONG(e.cmd, 1), 0);
    return 1;
  }
  return 0;
}

namespace plat::win {

// Gives the frame the messages a user's choice would cause, in the same order, and posts the
// command after the menu loop has ended. WM_EXITMENULOOP is sent even when nothing was found, to
// keep the pair balanced.
bool choose_menu(HWND frame, UINT id) {
  HMENU bar = GetMenu(frame);
  if (!bar) return false;
  // Open the popups on the way to the item, as the user would.
  std::function<bool(HMENU)> walk = [&](HMENU m) -> bool {
    MenuData* d = menu_of(m);
    if (!d) return false;
    for (std::size_t i = 0; i < d->items.size(); ++i) {
      MenuItemData& it = d->items[i];
      if (it.popup) {
        if (it.flags & (MF_GRAYED | MF_DISABLED)) continue;
        // Looking ahead keeps WM_INITMENUPOPUP from popups that do not lead to the item. The
        // item's own grayed state is read later, in the inner walk, once the handler has had its
        // chance to change it.
        if (!locate(it.popup, id, MF_BYCOMMAND)) continue;
        detail::menu_init_popup(frame, it.popup, static_cast<int>(i));
        return walk(it.popup);
      }
      if (!(it.flags & MF_SEPARATOR) && it.id == id) return !(it.flags & (MF_GRAYED | MF_DISABLED));
    }
    return false;
  };
  SendMessage(frame, WM_ENTERMENULOOP, FALSE, 0);
  SendMessage(frame, WM_INITMENU, reinterpret_cast<WPARAM>(bar), 0);
  const bool found = walk(bar);
  SendMessage(frame, WM_EXITMENULOOP, FALSE, 0);
  if (!found) return false;
  PostMessage(frame, WM_COMMAND, id, 0);
  return true;
}

}  // namespace plat::win
