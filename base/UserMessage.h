#pragma once
// A message for the user as the core hands it out: the text and the icon of
// its box. The dialog shows it in a message box, the command line prints the
// text. It lives apart from any subsystem so that the platform layer can name
// the icons without taking in the image loader.

#include <string>

namespace hw {

enum class MessageIcon { None, Information, Exclamation, Question };

struct UserMessage {
    std::string text;
    MessageIcon icon = MessageIcon::None;
    friend bool operator==(const UserMessage&, const UserMessage&) = default;
};

} // namespace hw
