#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <optional>

// A key-value store that keeps its values between runs. Reading a key that was never written
// yields no value; a failure to read or write is thrown.
class PreferenceStore {
public:
    virtual ~PreferenceStore() = default;

    virtual QCoro::Task<std::optional<bool>> getBool(QString key) = 0;
    virtual QCoro::Task<void> setBool(QString key, bool value) = 0;
    virtual QCoro::Task<std::optional<int>> getInt(QString key) = 0;
    virtual QCoro::Task<void> setInt(QString key, int value) = 0;
};
