// One typed description per table: each column's name bound to the member
// of the row model that holds it. The schema, the column list of every
// whole-row SELECT, the row reads and the parameter binds all come from it,
// so the positions used in statements cannot drift from the table.
#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>
#include "storage/sqlite/schema.h"
#include "storage/sqlite/statement.h"

namespace lxappaware::sqlite_helper {

template <class Model>
struct Field {
    using Member = std::variant<int64_t Model::*, int Model::*, std::string Model::*>;
    std::string name;
    bool primaryKey = false;
    bool text = false;
    Member member;  // which member, to find its column
    void (*read)(Model& model, const Statement& row, int column) = nullptr;
    void (*bind)(const Model& model, Statement& statement, int index) = nullptr;
};

namespace detail {

template <class T>
struct MemberOf;
template <class Model, class Value>
struct MemberOf<Value Model::*> {
    using ModelType = Model;
    using ValueType = Value;
};

}  // namespace detail

// The column `name` held by `Member`, an int64_t, int or std::string member.
template <auto Member>
auto column(std::string name, bool primaryKey = false) {
    using Model = typename detail::MemberOf<decltype(Member)>::ModelType;
    using Value = typename detail::MemberOf<decltype(Member)>::ValueType;
    static_assert(std::is_same_v<Value, int64_t> || std::is_same_v<Value, int> || std::is_same_v<Value, std::string>);
    Field<Model> field;
    field.name = std::move(name);
    field.primaryKey = primaryKey;
    field.text = std::is_same_v<Value, std::string>;
    field.member = Member;
    field.read = [](Model& model, const Statement& row, int index) {
        if constexpr (std::is_same_v<Value, int64_t>)
            model.*Member = row.columnInt64(index);
        else if constexpr (std::is_same_v<Value, int>)
            model.*Member = row.columnInt(index);
        else
            model.*Member = row.columnText(index);
    };
    field.bind = [](const Model& model, Statement& statement, int index) {
        if constexpr (std::is_same_v<Value, int64_t>)
            statement.bindInt64(index, model.*Member);
        else if constexpr (std::is_same_v<Value, int>)
            statement.bindInt(index, model.*Member);
        else
            statement.bindText(index, model.*Member);
    };
    return field;
}

template <class Model>
class Table {
public:
    // `fields` in table order; the primary key is an int64_t member.
    Table(std::string name, std::vector<Field<Model>> fields) : name_(std::move(name)), fields_(std::move(fields)) {}

    const std::string& name() const { return name_; }

    // Strings are TEXT, integers of either width INTEGER.
    TableDef definition() const {
        TableDef table{name_, {}};
        for (const Field<Model>& field : fields_)
            table.columns.push_back({field.name, field.text ? "TEXT" : "INTEGER", field.primaryKey});
        return table;
    }

    // A row of a SELECT of every column in table order.
    Model read(const Statement& row) const {
        Model model{};
        for (size_t i = 0; i < fields_.size(); ++i) fields_[i].read(model, row, static_cast<int>(i));
        return model;
    }

    // Binds every column but the primary key, in table order, from parameter
    // `first` on (as the storage's INSERT and UPDATE list them); returns the
    // next parameter.
    int bind(Statement& statement, const Model& model, int first = 1) const {
        int index = first;
        for (const Field<Model>& field : fields_)
            if (!field.primaryKey) field.bind(model, statement, index++);
        return index;
    }

    // The position of a member's column in a whole-row SELECT.
    template <class Value>
    int columnOf(Value Model::*member) const {
        for (size_t i = 0; i < fields_.size(); ++i) {
            const auto* held = std::get_if<Value Model::*>(&fields_[i].member);
            if (held && *held == member) return static_cast<int>(i);
        }
        throw std::out_of_range("no such column in " + name_);
    }

private:
    std::string name_;
    std::vector<Field<Model>> fields_;
};

}  // namespace lxappaware::sqlite_helper
