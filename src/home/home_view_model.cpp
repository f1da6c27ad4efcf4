#include "home/home_view_model.h"

#include "home/bloc.h"

#include <QVariantMap>

HomeViewModel::HomeViewModel(HomeBloc& bloc, QObject* parent)
    : QObject(parent)
    , bloc_(&bloc) {
    connect(&bloc, &HomeBloc::stateChanged, this, &HomeViewModel::changed);
}

const HomeState& HomeViewModel::current() const {
    static const HomeState initial;
    return bloc_ ? bloc_->state() : initial;
}

QString HomeViewModel::telegram() const {
    const auto& config = current().config();
    return config ? config->social().telegram() : QString();
}

QString HomeViewModel::viber() const {
    const auto& config = current().config();
    return config ? config->social().viber() : QString();
}

QString HomeViewModel::whatsapp() const {
    const auto& config = current().config();
    return config ? config->social().whatsapp() : QString();
}

QVariantList HomeViewModel::days() const {
    QVariantList out;
    const auto& config = current().config();
    if (!config)
        return out;
    for (const TimelineDay& day : config->timeline().elements())
        out.append(
            QVariantMap{{QStringLiteral("date"), day.date()}, {QStringLiteral("url"), day.url()}});
    return out;
}

QVariantList HomeViewModel::timeline() const {
    QVariantList out;
    const TimelineInfo::Entries& entries = current().timelineInfo().timeline();
    if (!entries)
        return out;
    for (const Timeline& entry : *entries)
        out.append(
            QVariantMap{{QStringLiteral("name"), entry.name().value_or(QString())},
                        {QStringLiteral("startTime"), entry.startTime().value_or(QString())}});
    return out;
}

void HomeViewModel::togglePlay() {
    if (bloc_)
        bloc_->add(HomeEvents::TogglePlay{});
}

void HomeViewModel::toggleQuality(bool isBestQuality) {
    if (bloc_)
        bloc_->add(HomeEvents::ToggleQuality{isBestQuality});
}

void HomeViewModel::selectDay(int index) {
    if (bloc_)
        bloc_->add(HomeEvents::SelectDay{index, QString()});
}
