<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="pl">
<context>
    <name>Global</name>
    <message>
        <source>AGREE_AND_CONTINUE</source>
        <translation>Akceptuj i kontynuuj</translation>
    </message>
    <message>
        <source>AUTO_RUN_AT_STARTUP</source>
        <translation>Uruchamiaj automatycznie przy starcie systemu</translation>
    </message>
    <message>
        <source>CLOSE</source>
        <translation>Wyłącz</translation>
    </message>
    <message>
        <source>CURRENT_INSTALL_LOCATION</source>
        <translation>Lokalizacja instalacji</translation>
    </message>
    <message>
        <source>DISK_SPACE_NOT_ENOUGH</source>
        <translation>Za mało miejsca na dysku lokalnym! Zwolnij miejsce na dysku i spróbuj ponownie.</translation>
    </message>
    <message>
        <source>DISK_SPACE_NOT_EXIST</source>
        <translation>Dysk nie istnieje. Wybierz właściwy dysk.</translation>
    </message>
    <message>
        <source>DOWNLOADING</source>
        <translation>Pobieranie i instalowanie...</translation>
    </message>
    <message>
        <source>DOWNLOAD_FAILED_TIPS</source>
        <translation>Pobieranie nie powiodło się. Sprawdź ustawienia sieci i spróbuj ponownie.</translation>
    </message>
    <message>
        <source>EXIT_INSTALL</source>
        <translation>Zakończ</translation>
    </message>
    <message>
        <source>GAME_INSTALL_PATH_TOO_LONG</source>
        <translation>Wybrana ścieżka przekracza limit znaków. Wybierz inną lokalizację instalacji.</translation>
    </message>
    <message>
        <source>HAS_READ_AND_AGREE</source>
        <translation>Przeczytałem(-am) i akceptuję </translation>
    </message>
    <message>
        <source>HIGHER_VERSION_INSTALLED</source>
        <translation>Najnowsza wersja launchera jest już zainstalowana na tym komputerze. Czy chcesz ją otworzyć?</translation>
    </message>
    <message>
        <source>INSTALLED_CHKDIR_TIP</source>
        <translation>W tej ścieżce znajduje się już launcher. Wybierz inną ścieżkę.</translation>
    </message>
    <message>
        <source>INSTALL_CHKDIR_TIP</source>
        <translation>Gra jest już zainstalowana. Nie instaluj jej ponownie.</translation>
    </message>
    <message>
        <source>INSTALL_CHKRUN_OK</source>
        <translation>Instalator wykrył, że instalowane oprogramowanie jest uruchomione! Zamknij program przed instalacją.</translation>
    </message>
    <message>
        <source>INSTALL_CUSTOM_DISK_AVAIL</source>
        <translation>Dostępne miejsce: %s</translation>
    </message>
    <message>
        <source>INSTALL_CUSTOM_DISK_REQUIRE</source>
        <translation>Wymagane miejsce: %s</translation>
    </message>
    <message>
        <source>INSTALL_CUSTOM_INSTALL</source>
        <translation>Dostosuj</translation>
    </message>
    <message>
        <source>INSTALL_CUSTOM_LOCALFILE</source>
        <translation>Wybierz folder</translation>
    </message>
    <message>
        <source>INSTALL_CUSTOM_LOCALPATH</source>
        <translation>Pliki lokalne</translation>
    </message>
    <message>
        <source>INSTALL_CUSTOM_SELECT</source>
        <translation>Wybierz</translation>
    </message>
    <message>
        <source>INSTALL_DESCRIPTION</source>
        <translation>Launcher Orsand</translation>
    </message>
    <message>
        <source>INSTALL_FAILED_TIPS</source>
        <translation>Instalacja nie powiodła się. Program antywirusowy mógł zablokować ten proces. Tymczasowo go wyłącz i spróbuj ponownie.</translation>
    </message>
    <message>
        <source>INSTALL_ING_TITLE</source>
        <translation>Instalowanie...</translation>
    </message>
    <message>
        <source>INSTALL_INSTALL</source>
        <translation>Zainstaluj</translation>
    </message>
    <message>
        <source>INSTALL_INSTALLING</source>
        <translation>Instalowanie...</translation>
    </message>
    <message>
        <source>INSTALL_INSTALL_COMPLETE</source>
        <translation>Instalacja zakończona</translation>
    </message>
    <message>
        <source>INSTALL_LAUNCHER_PROGRESS_RUNNING</source>
        <translation>Program, który próbujesz zaktualizować, jest obecnie uruchomiony. Zamknij go i spróbuj ponownie.</translation>
    </message>
    <message>
        <source>INSTALL_LIC_AND</source>
        <translation>oraz</translation>
    </message>
    <message>
        <source>INSTALL_LIC_PRIVACY</source>
        <translation>Politykę prywatności</translation>
    </message>
    <message>
        <source>INSTALL_LIC_READ</source>
        <translation>Przeczytałem(-am) i akceptuję</translation>
    </message>
    <message>
        <source>INSTALL_LIC_USER</source>
        <translation>Warunki korzystania z usługi</translation>
    </message>
    <message>
        <source>INSTALL_MSGBOX_CANCEL</source>
        <translation>Anuluj</translation>
    </message>
    <message>
        <source>INSTALL_MSGBOX_CONFIRM</source>
        <translation>Potwierdź</translation>
    </message>
    <message>
        <source>INSTALL_MSGBOX_HINT</source>
        <translation>Powiadomienie</translation>
    </message>
    <message>
        <source>INSTALL_MSGBOX_QUIT</source>
        <translation>Zakończyć instalację?</translation>
    </message>
    <message>
        <source>INSTALL_OPEN</source>
        <translation>Otwórz</translation>
    </message>
    <message>
        <source>INSTALL_OPEN_LAUNCHER</source>
        <translation> Otwórz </translation>
    </message>
    <message>
        <source>INSTALL_PRIVACY_CHECKBOX_TIPS</source>
        <translation>Przeczytaj warunki i potwierdź, że je akceptujesz.</translation>
    </message>
    <message>
        <source>INSTALL_RECOVER</source>
        <translation>Zainstaluj ponownie</translation>
    </message>
    <message>
        <source>INSTALL_RUN_LAUNCHER</source>
        <translation>Aktywowanie...</translation>
    </message>
    <message>
        <source>INSTALL_UPGRADE</source>
        <translation>Aktualizuj</translation>
    </message>
    <message>
        <source>INSTALL_UPGRADE_COMPLETE</source>
        <translation>Aktualizacja zakończona</translation>
    </message>
    <message>
        <source>INSTALL_UPGRADING</source>
        <translation>Aktualizowanie...</translation>
    </message>
    <message>
        <source>KVQ_LAUNCHER_APP_NAME</source>
        <translation>Cindrath</translation>
    </message>
    <message>
        <source>REINSTALL</source>
        <translation>Zainstaluj ponownie</translation>
    </message>
    <message>
        <source>RETRY</source>
        <translation> Ponów </translation>
    </message>
    <message>
        <source>SELECT_INSTALL_PATH</source>
        <translation>Wybierz ścieżkę instalacji</translation>
    </message>
    <message>
        <source>UNINSTALL_BYE</source>
        <translation>NA RAZIE!</translation>
    </message>
    <message>
        <source>UNINSTALL_CANCEL</source>
        <translation>Później</translation>
    </message>
    <message>
        <source>UNINSTALL_CHKRUN_OK</source>
        <translation>Instalator wykrył, że odinstalowywane oprogramowanie jest nadal uruchomione! Zamknij program przed odinstalowaniem.</translation>
    </message>
    <message>
        <source>UNINSTALL_DELETE_GAME</source>
        <translation>Usuń zasoby gry</translation>
    </message>
    <message>
        <source>UNINSTALL_DELETE_USERDATA</source>
        <translation>Usuń dane użytkownika</translation>
    </message>
    <message>
        <source>UNINSTALL_DESCRIPTION</source>
        <translation>Zachowaj go, aby mieć szybki dostęp do gier i ekskluzywne korzyści platformy.</translation>
    </message>
    <message>
        <source>UNINSTALL_ED_INFO</source>
        <translation>Do zobaczenia następnym razem!</translation>
    </message>
    <message>
        <source>UNINSTALL_ED_TITLE</source>
        <translation>Odinstalowywanie zakończone</translation>
    </message>
    <message>
        <source>UNINSTALL_INFO</source>
        <translation>Nie zdążyłem pokazać ci wszystkiego...</translation>
    </message>
    <message>
        <source>UNINSTALL_ING_INFO</source>
        <translation>Dziękujemy za wspólnie spędzony czas... </translation>
    </message>
    <message>
        <source>UNINSTALL_ING_TITLE</source>
        <translation>Odinstalowywanie...</translation>
    </message>
    <message>
        <source>UNINSTALL_LAUNCHER_PROGRESS_RUNNING</source>
        <translation>Program, który próbujesz odinstalować, jest obecnie uruchomiony. Zamknij go i spróbuj ponownie.</translation>
    </message>
    <message>
        <source>UNINSTALL_TITLE</source>
        <translation>Czy na pewno chcesz odinstalować %s?</translation>
    </message>
    <message>
        <source>UNINSTALL_UNINS</source>
        <translation>ODINSTALUJ</translation>
    </message>
    <message>
        <source>Cindrath Launcher</source>
        <translation>Launcher Cindrath</translation>
    </message>
    <message>
        <source>Cindrath Launcher Beta</source>
        <translation>Launcher Cindrath Beta</translation>
    </message>
    <message>
        <source>Cindrath Launcher Dev</source>
        <translation>Launcher Cindrath (wersja deweloperska)</translation>
    </message>
    <message>
        <source>Orsand Launcher</source>
        <translation>Launcher Orsand</translation>
    </message>
    <message>
        <source>Orsand Launcher Beta</source>
        <translation>Launcher Orsand Beta</translation>
    </message>
    <message>
        <source>Orsand Launcher Dev</source>
        <translation>Launcher Orsand (wersja deweloperska)</translation>
    </message>
    <message>
        <source>Orsand Launcher CN</source>
        <translation>Launcher Orsand (Chiny)</translation>
    </message>
</context>
</TS>
