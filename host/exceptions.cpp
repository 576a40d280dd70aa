/*
 * Builds the text of host errors: a text given whole is shown as it is, while a message or a code
 * is turned into text only when what() is called.
 */
#include "exceptions.h"

#include <utility>

#include "pal.h"

BaseException::BaseException(unsigned code) : m_error_code(code) {}

BaseException::BaseException(unsigned code, std::string text)
    : m_error_code(code), m_what(std::move(text)) {}

BaseException::BaseException(std::string text) : m_what(std::move(text)) {}

BaseException::BaseException(std::string message, unsigned code)
    : m_message(std::move(message)), m_error_code(code) {}

const char* BaseException::what() const noexcept {
    if (m_what.empty()) {
        m_what = m_message;
        // Message "load" with code 5 gives "load: " and pal's text for 5; code 0 adds nothing.
        if (m_error_code != 0) {
            if (!m_message.empty())
                m_what += ": ";
            m_what += pal::to_error_string(static_cast<int>(m_error_code));
        }
    }
    return m_what.c_str();
}
