#pragma once

namespace fulmora {

// Marks a user-visible English text for the catalogue template without translating it. Windows
// build their controls with these texts and translate them when shown; core units (the
// calibration procedures) hand them to their window's view, which translates them. The command
// that refreshes the template lists every folder that marks texts (see gui/kit/Gui_i18n.h).
constexpr const char* designText(const char* text)
{
    return text;
}

}  // namespace fulmora
