// Lists the loaded shared objects through glibc's <link.h>, which Windows does not have.
#include <QStringList>
#include <link.h> // rejected

QStringList loadedObjects() {
    QStringList found;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            static_cast<QStringList*>(data)->append(QString::fromLocal8Bit(info->dlpi_name));
            return 0;
        },
        &found);
    return found;
}
