#pragma once

#include <exception>
#include <string>

namespace Brivant
{
/** The program's general exception: its text is message + "(" + where + "::Line " + line + ")". */
class CException : public std::exception
{
public:
    /** where is the source file, line its line (see BRIVANT_THROW). */
    CException(const std::string& message, const char* where, int line);
    ~CException() override = default;

    /** The composed text. */
    const char* what() const noexcept override { return mText.c_str(); }

private:
    std::string mText;
};
} // namespace Brivant

/** Throws a CException located at the current source file and line. */
#define BRIVANT_THROW(message) throw ::Brivant::CException((message), __FILE__, __LINE__)
