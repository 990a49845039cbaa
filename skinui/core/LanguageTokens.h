#pragma once

#include <string>

namespace SkinUI {

// The language tokens of texts: "%{", a decimal number of up to ten digits (none reads as 0)
// and "}", standing for the language string of that number.
namespace LanguageTokens {

// Writes the text with every token that has a language string replaced by that string, in
// one pass that builds the result once. A string brought in by a token has its own tokens
// replaced in turn, searched from its second character on (the search goes on behind the
// token's "%"). Replacing stops at a depth of 256 strings, and once the replacements, of the
// text's own tokens as well as of the strings' tokens, have made the text 32,768 characters
// longer: the string that passes that bound is still brought in whole, but its tokens and
// every token behind it are left as they stand. So strings holding their own token, bringing
// the next one twice, and texts of many tokens of a long string all end, each text growing by
// less than 32,768 characters and one string. Returns false, writing nothing, when the text
// holds no token with a language string.
bool Expand(const wchar_t *text, std::wstring &expanded);

} // namespace LanguageTokens

} // namespace SkinUI
