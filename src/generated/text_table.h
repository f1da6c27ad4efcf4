#pragma once

// The interface texts, one line a text: its key, its Ukrainian text, its Russian text. This table
// is their only declaration: it makes the catalogues, the accessors of AppLocalizations
// (`texts.key()`) and the properties of the QML singleton Texts (`Texts.key`). The Ukrainian text
// is also what a text reads as when no loaded catalogue answers.
//
// Use: `#define ROW(key, ukrainian, russian) ...` then `VELMORA_TEXTS(ROW)`. A text marked
// "unused" has no reader in the program yet.
// clang-format off
#define VELMORA_TEXTS(ROW)                                                                         \
    ROW(appName, "Велмора", "Велмора")                                                             \
    ROW(connecting, "Підключення…", "Подключение…")                                                \
    ROW(dailySchedule, "Розклад дня", "Расписание дня") /* unused */                               \
    ROW(days, "Дні", "Дни")                                                                        \
    ROW(dontHideInTray, "Не згортати в трей", "Не сворачивать в трей")                             \
    ROW(exit, "Вийти", "Выйти")                                                                    \
    ROW(hideInTray, "Згортати в трей", "Сворачивать в трей")                                       \
    ROW(highQuality, "Висока якість", "Высокое качество")                                          \
    ROW(home, "Головна", "Главная")                                                                \
    ROW(linkNotOpened, "Не вдалося відкрити посилання", "Не удалось открыть ссылку")               \
    ROW(lowQuality, "Низька якість", "Низкое качество")                                            \
    ROW(mediaItemAlbum, "Радіо Велмора", "Радио Велмора")                                          \
    ROW(muted, "звук вимкнено", "звук выключен")                                                   \
    ROW(mutedAtLevel, "звук вимкнено, гучність %1 %", "звук выключен, громкость %1 %")             \
    ROW(notificationTitle, "Повідомлення від радіо", "Уведомление от радио") /* unused */          \
    ROW(notificationsChannelDescription, "Повідомлення від радіо",                                 \
        "Уведомления от радио") /* unused */                                                       \
    ROW(nowPlaying, "Зараз грає", "Сейчас играет")                                                 \
    ROW(openApp, "Відкрити", "Открыть")                                                            \
    ROW(pause, "Пауза", "Пауза")                                                                   \
    ROW(play, "Грати", "Играть")                                                                   \
    ROW(playlist, "Плейлист", "Плейлист")                                                          \
    ROW(radio, "Радіо", "Радио")                                                                   \
    ROW(showWindow, "Показати вікно", "Показать окно")                                             \
    ROW(stationSite, "Сайт радіо", "Сайт радио")                                                   \
    ROW(stationUnreachable, "Радіо недоступне", "Радио недоступно")                                \
    ROW(today, "Сьогодні", "Сегодня")                                                              \
    ROW(writeTo, "Написати в ефір", "Написать в эфир")
// clang-format on
