<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru">
<context>
    <name>Global</name>
    <message>
        <source>AGREE_AND_CONTINUE</source>
        <translation>Принять и продолжить</translation>
    </message>
    <message>
        <source>AUTO_RUN_AT_STARTUP</source>
        <translation>Запускать при старте системы</translation>
    </message>
    <message>
        <source>CLOSE</source>
        <translation>Отключить</translation>
    </message>
    <message>
        <source>CURRENT_INSTALL_LOCATION</source>
        <translation>Папка установки</translation>
    </message>
    <message>
        <source>DISK_SPACE_NOT_ENOUGH</source>
        <translation>Недостаточно места на локальном диске! Освободите место на диске и повторите попытку.</translation>
    </message>
    <message>
        <source>DISK_SPACE_NOT_EXIST</source>
        <translation>Диск не существует. Выберите правильный диск.</translation>
    </message>
    <message>
        <source>DOWNLOADING</source>
        <translation>Загрузка и установка...</translation>
    </message>
    <message>
        <source>DOWNLOAD_FAILED_TIPS</source>
        <translation>Ошибка загрузки. Проверьте настройки сети и повторите попытку.</translation>
    </message>
    <message>
        <source>EXIT_INSTALL</source>
        <translation>Выйти</translation>
    </message>
    <message>
        <source>GAME_INSTALL_PATH_TOO_LONG</source>
        <translation>Выбранный путь превышает допустимое число символов. Выберите другую папку установки.</translation>
    </message>
    <message>
        <source>HAS_READ_AND_AGREE</source>
        <translation>Я прочитал(а) и принимаю </translation>
    </message>
    <message>
        <source>HIGHER_VERSION_INSTALLED</source>
        <translation>Последняя версия лаунчера уже установлена на этом компьютере. Открыть её?</translation>
    </message>
    <message>
        <source>INSTALLED_CHKDIR_TIP</source>
        <translation>По этому пути уже есть лаунчер. Выберите другой путь.</translation>
    </message>
    <message>
        <source>INSTALL_CHKDIR_TIP</source>
        <translation>Игра уже установлена. Повторная установка не требуется.</translation>
    </message>
    <message>
        <source>INSTALL_CHKRUN_OK</source>
        <translation>Программа установки обнаружила, что устанавливаемое приложение запущено! Закройте его перед установкой.</translation>
    </message>
    <message>
        <source>INSTALL_CUSTOM_DISK_AVAIL</source>
        <translation>Свободно: %s</translation>
    </message>
    <message>
        <source>INSTALL_CUSTOM_DISK_REQUIRE</source>
        <translation>Требуется: %s</translation>
    </message>
    <message>
        <source>INSTALL_CUSTOM_INSTALL</source>
        <translation>Настроить</translation>
    </message>
    <message>
        <source>INSTALL_CUSTOM_LOCALFILE</source>
        <translation>Выбрать папку</translation>
    </message>
    <message>
        <source>INSTALL_CUSTOM_LOCALPATH</source>
        <translation>Локальные файлы</translation>
    </message>
    <message>
        <source>INSTALL_CUSTOM_SELECT</source>
        <translation>Выбрать</translation>
    </message>
    <message>
        <source>INSTALL_DESCRIPTION</source>
        <translation>Лаунчер Orsand</translation>
    </message>
    <message>
        <source>INSTALL_FAILED_TIPS</source>
        <translation>Ошибка установки. Возможно, процесс заблокировал антивирус. Временно отключите его и повторите попытку.</translation>
    </message>
    <message>
        <source>INSTALL_ING_TITLE</source>
        <translation>Установка...</translation>
    </message>
    <message>
        <source>INSTALL_INSTALL</source>
        <translation>Установить</translation>
    </message>
    <message>
        <source>INSTALL_INSTALLING</source>
        <translation>Установка...</translation>
    </message>
    <message>
        <source>INSTALL_INSTALL_COMPLETE</source>
        <translation>Установка завершена</translation>
    </message>
    <message>
        <source>INSTALL_LAUNCHER_PROGRESS_RUNNING</source>
        <translation>Программа, которую вы пытаетесь обновить, сейчас запущена. Закройте её и повторите попытку.</translation>
    </message>
    <message>
        <source>INSTALL_LIC_AND</source>
        <translation>и</translation>
    </message>
    <message>
        <source>INSTALL_LIC_PRIVACY</source>
        <translation>Политику конфиденциальности</translation>
    </message>
    <message>
        <source>INSTALL_LIC_READ</source>
        <translation>Я прочитал(а) и принимаю</translation>
    </message>
    <message>
        <source>INSTALL_LIC_USER</source>
        <translation>Условия использования</translation>
    </message>
    <message>
        <source>INSTALL_MSGBOX_CANCEL</source>
        <translation>Отмена</translation>
    </message>
    <message>
        <source>INSTALL_MSGBOX_CONFIRM</source>
        <translation>Подтвердить</translation>
    </message>
    <message>
        <source>INSTALL_MSGBOX_HINT</source>
        <translation>Уведомление</translation>
    </message>
    <message>
        <source>INSTALL_MSGBOX_QUIT</source>
        <translation>Прервать установку?</translation>
    </message>
    <message>
        <source>INSTALL_OPEN</source>
        <translation>Открыть</translation>
    </message>
    <message>
        <source>INSTALL_OPEN_LAUNCHER</source>
        <translation> Открыть </translation>
    </message>
    <message>
        <source>INSTALL_PRIVACY_CHECKBOX_TIPS</source>
        <translation>Прочитайте условия и подтвердите своё согласие.</translation>
    </message>
    <message>
        <source>INSTALL_RECOVER</source>
        <translation>Переустановить</translation>
    </message>
    <message>
        <source>INSTALL_RUN_LAUNCHER</source>
        <translation>Активация...</translation>
    </message>
    <message>
        <source>INSTALL_UPGRADE</source>
        <translation>Обновить</translation>
    </message>
    <message>
        <source>INSTALL_UPGRADE_COMPLETE</source>
        <translation>Обновление завершено</translation>
    </message>
    <message>
        <source>INSTALL_UPGRADING</source>
        <translation>Обновление...</translation>
    </message>
    <message>
        <source>KVQ_LAUNCHER_APP_NAME</source>
        <translation>Cindrath</translation>
    </message>
    <message>
        <source>REINSTALL</source>
        <translation>Переустановить</translation>
    </message>
    <message>
        <source>RETRY</source>
        <translation> Повторить </translation>
    </message>
    <message>
        <source>SELECT_INSTALL_PATH</source>
        <translation>Выберите путь установки</translation>
    </message>
    <message>
        <source>UNINSTALL_BYE</source>
        <translation>ПОКА!</translation>
    </message>
    <message>
        <source>UNINSTALL_CANCEL</source>
        <translation>Позже</translation>
    </message>
    <message>
        <source>UNINSTALL_CHKRUN_OK</source>
        <translation>Программа установки обнаружила, что удаляемое приложение всё ещё запущено! Закройте его перед удалением.</translation>
    </message>
    <message>
        <source>UNINSTALL_DELETE_GAME</source>
        <translation>Удалить игровые ресурсы</translation>
    </message>
    <message>
        <source>UNINSTALL_DELETE_USERDATA</source>
        <translation>Удалить пользовательские данные</translation>
    </message>
    <message>
        <source>UNINSTALL_DESCRIPTION</source>
        <translation>Оставьте его, чтобы быстро запускать игры и получать эксклюзивные бонусы платформы.</translation>
    </message>
    <message>
        <source>UNINSTALL_ED_INFO</source>
        <translation>До новых встреч!</translation>
    </message>
    <message>
        <source>UNINSTALL_ED_TITLE</source>
        <translation>Удаление завершено</translation>
    </message>
    <message>
        <source>UNINSTALL_INFO</source>
        <translation>Я так и не успел всем с вами поделиться...</translation>
    </message>
    <message>
        <source>UNINSTALL_ING_INFO</source>
        <translation>Спасибо за время, проведённое вместе... </translation>
    </message>
    <message>
        <source>UNINSTALL_ING_TITLE</source>
        <translation>Удаление...</translation>
    </message>
    <message>
        <source>UNINSTALL_LAUNCHER_PROGRESS_RUNNING</source>
        <translation>Программа, которую вы пытаетесь удалить, сейчас запущена. Закройте её и повторите попытку.</translation>
    </message>
    <message>
        <source>UNINSTALL_TITLE</source>
        <translation>Вы уверены, что хотите удалить %s?</translation>
    </message>
    <message>
        <source>UNINSTALL_UNINS</source>
        <translation>УДАЛИТЬ</translation>
    </message>
    <message>
        <source>Cindrath Launcher</source>
        <translation>Лаунчер Cindrath</translation>
    </message>
    <message>
        <source>Cindrath Launcher Beta</source>
        <translation>Лаунчер Cindrath (бета)</translation>
    </message>
    <message>
        <source>Cindrath Launcher Dev</source>
        <translation>Лаунчер Cindrath (для разработчиков)</translation>
    </message>
    <message>
        <source>Orsand Launcher</source>
        <translation>Лаунчер Orsand</translation>
    </message>
    <message>
        <source>Orsand Launcher Beta</source>
        <translation>Лаунчер Orsand (бета)</translation>
    </message>
    <message>
        <source>Orsand Launcher Dev</source>
        <translation>Лаунчер Orsand (для разработчиков)</translation>
    </message>
    <message>
        <source>Orsand Launcher CN</source>
        <translation>Лаунчер Orsand (Китай)</translation>
    </message>
</context>
</TS>
