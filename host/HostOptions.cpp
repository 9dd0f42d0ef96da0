/*
 * Turns the program's arguments into THostOptions in one pass, and also gives the usage text. Any
 * argument that does not start with a dash, or is a lone "-", is a plug-in file. Each option named
 * in the table of value options, and --plugins, takes its value after "=" or from the next
 * argument. Anything else is refused with EHostOptionError, whose message ends with the pointer to
 * --help that Wrong appends.
 */
#include "host/HostOptions.h"

namespace host {

namespace {

// Appends the hint to run dpuhost --help to each error text.
QString Wrong(const QString& what) {
  return QStringLiteral("%1. Справка: dpuhost --help").arg(what);
}

}  // namespace

THostOptions ParseHostOptions(const QStringList& arguments, THostArguments kind) {
  THostOptions o;
  // The options that take a value, and where each puts it.
  const std::pair<QLatin1String, QString*> single[] = {
      {QLatin1String("--data"), &o.DataDir},
      {QLatin1String("--hostdb"), &o.HostDb},
      {QLatin1String("--server-version"), &o.ServerVersion},
      {QLatin1String("--report-dir"), &o.ReportDir},
      {QLatin1String("--run-command"), &o.RunCommand},
      {QLatin1String("--screenshot"), &o.Screenshot},
  };
  // Index 0 is the program itself and is skipped.
  for (qsizetype i = 1; i < arguments.size(); ++i) {
    const QString& a = arguments[i];
    if (a == QLatin1String("-h") || a == QLatin1String("--help")) {
      // Parsing goes on after the help option, so a later wrong option still raises.
      o.Help = true;
      continue;
    }
    if (!a.startsWith(QLatin1Char('-')) || a == QLatin1String("-")) {
      o.PluginFiles << a;
      continue;
    }
    // In the Raw pass a single-dash argument may still be one of Qt's, so it is passed over. In
    // the WithoutQt pass QApplication has already taken Qt's own options, so any single-dash
    // argument left is an error.
    if (!a.startsWith(QLatin1String("--"))) {
      // Qt's own among the raw arguments; what Qt left is no option of ours.
      if (kind == THostArguments::Raw) continue;
      throw EHostOptionError(Wrong(QStringLiteral("dpuhost: неизвестный параметр %1").arg(a)));
    }
    // For example "--data=/tmp/d" gives the name "--data" and the value "/tmp/d", while "--data="
    // gives an empty value.
    const qsizetype equals = a.indexOf(QLatin1Char('='));
    const QString name = equals < 0 ? a : a.left(equals);
    QString* target = nullptr;
    // Names must match exactly; no prefix or abbreviation is accepted.
    for (const auto& [option, field] : single)
      if (name == option) target = field;
    const bool plugins = name == QLatin1String("--plugins");
    if (!target && !plugins)
      throw EHostOptionError(Wrong(QStringLiteral("dpuhost: неизвестный параметр %1").arg(name)));
    QString value;
    if (equals >= 0) {
      value = a.mid(equals + 1);
    } else if (i + 1 < arguments.size()) {
      // The next argument is taken as the value even if it starts with a dash, e.g. "--data
      // --help" sets DataDir to "--help".
      value = arguments[++i];
    } else {
      throw EHostOptionError(Wrong(QStringLiteral("dpuhost: у параметра %1 нет значения").arg(name)));
    }
    // --plugins adds a folder on each repeat. For the other options a repeat overwrites the
    // earlier value, so the last one wins.
    if (plugins) o.PluginDirs << value;
    else *target = value;
  }
  return o;
}

QString HostUsage() {
  return QStringLiteral(
      "Использование: dpuhost [ПАРАМЕТР]... [БИБЛИОТЕКА]...\n"
      "Картотека кадров на демонстрационных данных: загружает модули (plug-ins)\n"
      "и открывает их команды в меню.\n"
      "\n"
      "  --data ПАПКА             папка демонстрационных данных; первый запуск делает\n"
      "                           в ней недостающие (по умолчанию: demo рядом с\n"
      "                           программой; scripts/start-host.sh даёт build/dev/demo)\n"
      "  --hostdb ФАЙЛ            база данных хоста: файл (встроенный сервер Firebird)\n"
      "  --hostdb СЕРВЕР:ПУТЬ     или база на сервере Firebird, вход как SYSDBA\n"
      "                           (по умолчанию: ПАПКА/host.fdb)\n"
      "  --server-version ТЕКСТ   версия сервера приложений (по умолчанию: 3.16.0.0)\n"
      "  --report-dir ПАПКА       где GetReportFile ищет шаблоны отчётов, например\n"
      "                           dpureport.fr3 (по умолчанию: ПАПКА/reports)\n"
      "  --plugins ПАПКА          загрузить все библиотеки модулей из папки\n"
      "                           (можно повторять)\n"
      "  --run-command ИМЯ        выполнить команду модуля, когда окно откроется\n"
      "                           (DPUExport открывает диалог экспорта)\n"
      "  --screenshot ФАЙЛ        сохранить главное окно в ФАЙЛ (PNG), а диалог,\n"
      "                           открытый командой, в ФАЙЛ с -dialog перед .png,\n"
      "                           и выйти\n"
      "  -h, --help               показать эту справку и выйти\n"
      "  БИБЛИОТЕКА...            библиотеки модулей для загрузки\n"
      "\n"
      "Значение можно писать и через «=»: --data=ПАПКА. Параметры Qt (-platform,\n"
      "-style и другие) пишутся с одним дефисом.\n"
      "\n"
      "Хост заканчивает работу по «Файл → Выход», при закрытии окна, по Ctrl+C\n"
      "и SIGTERM. Код выхода: 0 — хост закрыт; 1 — ошибка хоста (она названа\n"
      "в сообщении); 2 — ошибка в параметрах.\n");
}

}  // namespace host
