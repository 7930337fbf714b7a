#pragma once
// Failures of the database layer. Every operation that cannot do what was
// asked throws db::Error with a text fit to show the user; nothing in the
// layer shows a message itself.
#include <stdexcept>
#include <string>

namespace db {

class Error : public std::runtime_error {
public:
    // NotWritable: no write can reach the file now (it is read-only, gone,
    // or another program holds it), whatever the change. OpenInUse: the file
    // could not be opened because another program holds it.
    enum class Kind { Other, NotWritable, OpenInUse };
    explicit Error(const std::string& what, Kind kind = Kind::Other)
        : std::runtime_error(what), kind_(kind) {}
    Kind kind() const { return kind_; }

private:
    Kind kind_;
};

// Whether `e` says no write can reach the file now.
inline bool notWritable(const std::exception& e) {
    const auto* error = dynamic_cast<const Error*>(&e);
    return error && error->kind() == Error::Kind::NotWritable;
}

} // namespace db
