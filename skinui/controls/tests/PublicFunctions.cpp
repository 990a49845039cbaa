/*
 * Lists the public member functions of each class in a header's text by scanning characters and
 * matching statements against regexes, with no full C++ parse. PublicFunctionsOf first strips
 * comments. It then builds a statement up to each brace, semicolon or preprocessor line at
 * namespace level and hands every class body to ReadClass. ReadClass tracks the current access
 * label, recurses into public nested classes, passes over bodies, and gives each public
 * declaration to AddFunction. AddFunction asks FunctionName for a name and constness and folds
 * overloads into one entry, so the list keeps the order in which names first appear.
 */
#include "PublicFunctions.h"

#include <cctype>
#include <regex>

namespace SkinUI {
namespace Testing {

namespace {

std::string WithoutComments(const std::string &text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text.compare(i, 2, "//") == 0) {
            // The loop stops on the newline itself, and the for loop's ++i steps past it, so the
            // newline appended next stands in for it.
            while (i < text.size() && text[i] != '\n')
                ++i;
            out += '\n';
        } else if (text.compare(i, 2, "/*") == 0) {
            const size_t end = text.find("*/", i + 2);
            i = end == std::string::npos ? text.size() : end + 1;
            out += ' ';
        } else {
            out += text[i];
        }
    }
    return out;
}

// Empty or whitespace-only text gives an empty string, which callers treat as no declaration.
std::string Trimmed(const std::string &text)
{
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return std::string();
    const size_t last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

bool StartsWithWord(const std::string &text, const char *word)
{
    // The \b keeps "friendly" from matching "friend". The word is spliced into a regex, so callers
    // pass plain words without regex metacharacters.
    return std::regex_search(text, std::regex(std::string("^") + word + "\\b"));
}

// The declared name of a member function's declaration (up to its body or semicolon), or
// nothing when it declares no function.
std::string FunctionName(const std::string &declaration, bool &isConst)
{
    // Friends, type aliases and static assertions can hold parentheses but name no member
    // function, so they are dropped before the name search.
    if (declaration.find('(') == std::string::npos || StartsWithWord(declaration, "friend") ||
        StartsWithWord(declaration, "typedef") || StartsWithWord(declaration, "using") ||
        StartsWithWord(declaration, "static_assert"))
        return std::string();
    if (std::regex_search(declaration, std::regex("=\\s*delete\\s*$")))
        return std::string();
    std::smatch found;
    // Takes the first identifier (or operator) directly followed by '('. In "virtual std::string
    // Name(int) const;", "std" and "string" are not followed by '(', so group 1 is "Name".
    static const std::regex named("(operator\\s*(new|delete|[^\\s(]+)|~?[A-Za-z_]\\w*)\\s*\\(");
    if (!std::regex_search(declaration, found, named))
        return std::string();
    // The parameters' closing parenthesis, then what qualifies the function.
    size_t at = static_cast<size_t>(found.position(0) + found.length(0));
    for (int depth = 1; at < declaration.size() && depth > 0; ++at)
        depth += declaration[at] == '(' ? 1 : declaration[at] == ')' ? -1 : 0;
    // Only text after the parameters counts. "int Size() const override" is const, while "const
    // int Size()" is not.
    isConst = std::regex_search(declaration.substr(at), std::regex("^\\s*const\\b"));
    std::string name = found[1];
    // Spacing variants merge: "operator==" and "operator  ==" both become "operator ==".
    name = std::regex_replace(name, std::regex("^operator\\s*"), "operator ");
    // A macro-made declaration (STDMETHODIMP_(ULONG) AddRef()) names its function next.
    if (name == "STDMETHODIMP_" || name == "STDMETHOD_")
        return FunctionName(declaration.substr(at), isConst);
    return name;
}

// Reads a class body from just after its opening brace; returns where its closing brace is.
size_t ReadClass(const std::string &text, size_t at, const std::string &className,
                 bool publicByDefault, std::vector<PublicFunction> &functions);

// Called with at just past an opening brace. It returns the index just past the matching closing
// brace, or the text's end if the braces never balance.
size_t SkipBraces(const std::string &text, size_t at)
{
    for (int depth = 1; at < text.size() && depth > 0; ++at)
        depth += text[at] == '{' ? 1 : text[at] == '}' ? -1 : 0;
    return at;
}

// Overloads share one entry per class and name. The entry stays const only while every declaration
// seen is const: "int At() const;" followed by "int &At();" leaves isConst false.
void AddFunction(std::vector<PublicFunction> &functions, const std::string &className,
                 const std::string &declaration)
{
    bool isConst = false;
    const std::string name = FunctionName(declaration, isConst);
    if (name.empty())
        return;
    for (PublicFunction &known : functions)
        if (known.className == className && known.name == name) {
            known.isConst = known.isConst && isConst;
            return;
        }
    functions.push_back({className, name, isConst});
}

// Reads characters into a statement until '{' or ';' ends it, or an access label resets it.
size_t ReadClass(const std::string &text, size_t at, const std::string &className,
                 bool publicByDefault, std::vector<PublicFunction> &functions)
{
    // A struct body starts public and a class body private.
    bool isPublic = publicByDefault;
    std::string statement;
    static const std::regex access("^(public|protected|private)\\s*:(?!:)");
    // Matches a head such as "class Inner : public Base". "struct Point Make" followed by '('
    // fails the match and is read as a function instead.
    static const std::regex nested("^(class|struct)\\s+(\\w+)[^;(]*$");
    while (at < text.size()) {
        const char c = text[at];
        // Returning one past this class's closing brace lets the caller resume after it.
        if (c == '}')
            return at + 1;
        if (c == '{') {
            const std::string head = Trimmed(statement);
            std::smatch found;
            if (std::regex_search(head, found, nested)) {
                // A nested class is read only where the outer class shows it.
                at = isPublic ? ReadClass(text, at + 1, found[2], found[1] == "struct", functions)
                              : SkipBraces(text, at + 1);
                // What follows the nested class up to its semicolon is no function.
                while (at < text.size() && text[at] != ';')
                    ++at;
            } else {
                // Enum and union bodies hold no members to list. A braced data initialiser such as
                // "int x" with "{0}" has no '(' and yields no name in FunctionName.
                if (isPublic && !StartsWithWord(head, "enum") && !StartsWithWord(head, "union"))
                    AddFunction(functions, className, head);
                at = SkipBraces(text, at + 1);
                // A function body may be followed by nothing; a braced initialiser by ';'.
                if (at < text.size() && Trimmed(text.substr(at, 1)) == ";")
                    ++at;
            }
            statement.clear();
            continue;
        }
        // A prototype or a data member; FunctionName drops the data members.
        if (c == ';') {
            if (isPublic)
                AddFunction(functions, className, Trimmed(statement));
            statement.clear();
            ++at;
            continue;
        }
        statement += c;
        ++at;
        const std::string head = Trimmed(statement);
        std::smatch found;
        // The check runs after every character, so a label is taken as soon as its colon arrives.
        // Clearing the statement keeps the label out of the next declaration.
        if (std::regex_search(head, found, access) && head.back() == ':') {
            isPublic = found[1] == "public";
            statement.clear();
        }
    }
    // Reached only when the text ends before this class's closing brace.
    return at;
}

} // namespace

std::vector<PublicFunction> PublicFunctionsOf(const std::string &headerText)
{
    const std::string text = WithoutComments(headerText);
    std::vector<PublicFunction> functions;
    // At namespace level: a namespace is entered, a class read whole, any other brace
    // (an enum, an inline function) passed over.
    static const std::regex namespaceHead("^namespace(\\s+\\w+)?\\s*$");
    static const std::regex classHead(
        "^(template\\s*<[^>]*>\\s*)?(class|struct)\\s+(\\w+)\\s*(final\\s*)?(:[^;]*)?$");
    std::string statement;
    for (size_t at = 0; at < text.size();) {
        const char c = text[at++];
        // A '}' reaching this level closes a namespace.
        if (c == ';' || c == '}') {
            statement.clear();
        } else if (c == '{') {
            const std::string head = Trimmed(statement);
            statement.clear();
            std::smatch found;
            if (std::regex_search(head, found, namespaceHead))
                continue;
            if (std::regex_search(head, found, classHead))
                at = ReadClass(text, at, found[3], found[2] == "struct", functions);
            else
                at = SkipBraces(text, at);
        } else if (c == '#') {
            while (at < text.size() && text[at] != '\n')
                ++at;
        } else {
            statement += c;
        }
    }
    return functions;
}

} // namespace Testing
} // namespace SkinUI
