#pragma once

#include "common/errors.h"

#include <QString>
#include <memory>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <vector>

// The result of one start-up step: an owned object of any type, or nothing. It remembers the
// object's exact dynamic type (a step may hand out an `AudioRepositoryWindows` under its interface
// `AudioRepositoryImpl`; the entry is still an `AudioRepositoryWindows`) and that type's name
// for the start-up log line.
//
//     co_return Dependency(std::make_unique<DataRepository>(...));
//     co_return Dependency(); // a step that yields nothing
class Dependency {
public:
    Dependency() = default;

    template <typename T>
    Dependency(std::unique_ptr<T> object) // NOLINT: implicit on purpose, steps return objects
        : Dependency(std::shared_ptr<T>(std::move(object))) {}

    template <typename T>
    Dependency(std::shared_ptr<T> object) { // NOLINT
        if (!object)
            return;
        const std::type_info* type = &typeid(T);
        void* complete = object.get();
        if constexpr (std::is_polymorphic_v<T>) {
            type = &typeid(*object);
            complete = dynamic_cast<void*>(object.get()); // the most derived object
        }
        owner_ = std::move(object);
        object_ = complete;
        type_ = *type;
        typeName_ = shortTypeName(*type);
    }

    bool isNone() const { return object_ == nullptr; }
    // The exact dynamic type's own name ("CustomTrayListener"), "Null" for nothing.
    QString typeName() const { return isNone() ? QStringLiteral("Null") : typeName_; }
    std::type_index type() const { return type_; }

    // The object when its exact dynamic type is T (a subtype does not match), else null.
    template <typename T>
    T* as() const {
        if (isNone() || type_ != std::type_index(typeid(T)))
            return nullptr;
        return static_cast<T*>(object_);
    }

    // The unqualified name of a type ("velmora::X" gives "X"; templates keep their full name).
    static QString shortTypeName(const std::type_info& type);

private:
    std::shared_ptr<void> owner_;
    void* object_ = nullptr;
    std::type_index type_ = typeid(void);
    QString typeName_;
};

// Raised when a list search finds no element (a lookup by a type that no entry has).
class MissingElementError : public Error {
public:
    explicit MissingElementError(const QString& typeName);
};

// The ordered results of the start-up steps, looked up by exact concrete type; the first entry
// of the type wins. The list owns its entries.
class DependencyList {
public:
    DependencyList() = default;
    explicit DependencyList(std::vector<Dependency> entries)
        : entries_(std::move(entries)) {}

    // Looks odd, keep it: the program finds entries by type only; test_executor and
    // test_initialize_dependencies read the list in step order, the empty entry of step 2 too.
    const std::vector<Dependency>& entries() const { return entries_; }
    std::size_t size() const { return entries_.size(); }

    // The first entry of exact type T, or null.
    template <typename T>
    T* maybeOf() const {
        for (const Dependency& entry : entries_)
            if (T* object = entry.as<T>())
                return object;
        return nullptr;
    }

    // The first entry of exact type T; throws MissingElementError when there is none.
    template <typename T>
    T& of() const {
        if (T* object = maybeOf<T>())
            return *object;
        throw MissingElementError(Dependency::shortTypeName(typeid(T)));
    }

private:
    std::vector<Dependency> entries_;
};
