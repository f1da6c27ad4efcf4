#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

// An envelope taken apart the way a receiving service does, strictly: the header line, then each
// item's header line, exactly `length` bytes of payload and a line break. None for bytes that
// break the format.
struct ReadEnvelope {
    nlohmann::json header;
    struct Item {
        nlohmann::json header;
        QByteArray payload;
        nlohmann::json json() const { return nlohmann::json::parse(payload.toStdString()); }
    };
    QList<Item> items;

    // The payload of the first item of a type, parsed; null when there is none.
    nlohmann::json first(const char* type) const {
        for (const Item& item : items)
            if (item.header.value("type", std::string()) == type)
                return item.json();
        return nullptr;
    }

    static std::optional<ReadEnvelope> read(const QByteArray& bytes) {
        ReadEnvelope envelope;
        qsizetype end = bytes.indexOf('\n');
        if (end < 0)
            return std::nullopt;
        envelope.header = nlohmann::json::parse(bytes.left(end).toStdString(), nullptr, false);
        if (!envelope.header.is_object())
            return std::nullopt;
        qsizetype at = end + 1;
        while (at < bytes.size()) {
            end = bytes.indexOf('\n', at);
            if (end < 0)
                return std::nullopt;
            Item item;
            item.header =
                nlohmann::json::parse(bytes.mid(at, end - at).toStdString(), nullptr, false);
            if (!item.header.is_object() || !item.header.contains("length"))
                return std::nullopt;
            const auto length = qsizetype(item.header["length"].get<std::size_t>());
            if (end + 1 + length >= bytes.size() || bytes[end + 1 + length] != '\n')
                return std::nullopt;
            item.payload = bytes.mid(end + 1, length);
            envelope.items << item;
            at = end + 1 + length + 1;
        }
        return envelope;
    }
};

inline QString jsonText(const nlohmann::json& value) {
    return value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString();
}
