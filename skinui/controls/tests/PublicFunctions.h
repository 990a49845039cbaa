#pragma once

#include <string>
#include <vector>

namespace SkinUI {
namespace Testing {

// A public member function as a header declares it.
struct PublicFunction
{
    std::string className;
    std::string name; // "~X" for a destructor, "operator delete" for an operator
    bool isConst;     // declared const: it changes nothing of its object
};

// The public member functions of every class a header's text declares, nested classes under
// their own names; overloads appear once each. Friends, type aliases and data members are
// not functions; a deleted function is left out.
std::vector<PublicFunction> PublicFunctionsOf(const std::string &headerText);

} // namespace Testing
} // namespace SkinUI
