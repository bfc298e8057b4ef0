#include "gui/app_context.h"

#include "gui/qt_text.h"

namespace kovalt::gui {

AppContext::AppContext(SettingsStores& stores_in, Questioner& questioner_in, int screen_width,
                       int screen_height)
    : stores(stores_in), questioner(&questioner_in) {
  LoadAllSettings(settings, stores, screen_width, screen_height);
  extension_sets = ReadExtensionSetFile(stores.Data().ExtSetsFile());
}

void AppContext::Store(std::string_view section, std::string_view key) {
  StoreSetting(settings, stores, section, key);
}

Answer AppContext::Ask(const QString& text, const QString& caption, QuestionButtons buttons,
                       QuestionIcon icon) {
  return questioner->Ask(U8(text), U8(caption), buttons, icon);
}

}  // namespace kovalt::gui
