// How the tool reaches a user's history: through the plug-in's exported
// query interface only (lxappaware, entry openQuerySessionEx), as any
// other module of the suite would.
#pragma once
#include <string>

#include <lxappaware/query.h>
#include <lxsuite/catalog.h>

namespace lxsuite::tool {

// The user the suite is bound to, as the plug-in names its history; "" when
// none.
std::string boundUser(const std::string& moduleFolder);

// The plug-in's extended entry, after the suite modules it relies on; null
// with `error` set when something cannot be loaded.
lxappaware::OpenQuerySessionExFn loadQueryEntry(const std::string& moduleFolder, std::string& error);

// The catalogue module's application list (loaded by loadQueryEntry), or
// null.
lxsuite::ILocalAppCenter* localAppCenter(const std::string& moduleFolder);

// Whether the plug-in has kept a history for `user` in this suite home; a
// session opened for a name without one would start an empty one.
bool historyExists(const std::string& user);

// Takes over a floating result of the query interface.
template <class T>
LX::RefPtr<T> adopt(T* object) {
    return LX::RefPtr<T>::adopt(object);
}

inline std::string textOf(const char* text) { return text ? text : ""; }

}  // namespace lxsuite::tool
