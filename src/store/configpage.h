#pragma once

#include <QString>

#include "core/shortcutpagehook.h"

namespace pennaro {

class Section;

// The settings pages of the signed-in user: pages of the chapter "configs"
// in the hidden notebook, saved and synced like any page. Main thread only.

// The page `name` of "configs", created with the chapter when missing; null
// without a model or a hidden notebook, or when creation fails.
Section *FindOrAddConfigPage(const QString &name);

// Sets the text as the page's content, saves it with a new modify time and
// sends it to the server; false when the save failed (it is sent anyway).
bool WriteConfigPage(Section *page, const QString &text);

// The editor shortcuts' page "shortcut" over the model of the store context,
// looked up again on every call (logout replaces the model).
ShortcutPageHook ShortcutPageHookOverModel();

} // namespace pennaro
