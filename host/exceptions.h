// Exceptions thrown inside the host layer; they never cross into Python.
#pragma once

#include <exception>
#include <string>

class BaseException : public std::exception {
public:
    explicit BaseException(unsigned code);
    BaseException(unsigned code, std::string text);
    explicit BaseException(std::string text);
    BaseException(std::string message, unsigned code);
    ~BaseException() override = default;

    const char* what() const noexcept override;
    unsigned error_code() const { return m_error_code; }

private:
    std::string m_message;
    unsigned m_error_code = 0;
    mutable std::string m_what;
};

// The runtime refused to create the application domain.
class HostException : public BaseException {
public:
    using BaseException::BaseException;
};
