<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de">
<context>
    <name>Global</name>
    <message>
        <source>AGREE_AND_CONTINUE</source>
        <translation>Akzeptieren und fortfahren</translation>
    </message>
    <message>
        <source>AUTO_RUN_AT_STARTUP</source>
        <translation>Beim Systemstart automatisch ausführen</translation>
    </message>
    <message>
        <source>CLOSE</source>
        <translation>Deaktivieren</translation>
    </message>
    <message>
        <source>CURRENT_INSTALL_LOCATION</source>
        <translation>Installationsort</translation>
    </message>
    <message>
        <source>DISK_SPACE_NOT_ENOUGH</source>
        <translation>Auf deinem lokalen Datenträger ist nicht genügend Speicherplatz vorhanden! Bitte gib Speicherplatz frei und versuche es erneut.</translation>
    </message>
    <message>
        <source>DISK_SPACE_NOT_EXIST</source>
        <translation>Das Laufwerk existiert nicht. Bitte wähle das richtige Laufwerk aus.</translation>
    </message>
    <message>
        <source>DOWNLOADING</source>
        <translation>Wird heruntergeladen und installiert...</translation>
    </message>
    <message>
        <source>DOWNLOAD_FAILED_TIPS</source>
        <translation>Download fehlgeschlagen. Bitte überprüfe deine Netzwerkeinstellungen und versuche es erneut.</translation>
    </message>
    <message>
        <source>EXIT_INSTALL</source>
        <translation>Beenden</translation>
    </message>
    <message>
        <source>GAME_INSTALL_PATH_TOO_LONG</source>
        <translation>Der ausgewählte Pfad überschreitet die maximale Zeichenanzahl. Bitte wähle einen anderen Installationsort.</translation>
    </message>
    <message>
        <source>HAS_READ_AND_AGREE</source>
        <translation>Ich habe Folgendes gelesen und stimme zu: </translation>
    </message>
    <message>
        <source>HIGHER_VERSION_INSTALLED</source>
        <translation>Der neueste Launcher ist auf diesem Computer bereits installiert. Möchtest du ihn öffnen?</translation>
    </message>
    <message>
        <source>INSTALLED_CHKDIR_TIP</source>
        <translation>In diesem Pfad ist bereits ein Launcher vorhanden. Bitte wähle einen anderen Pfad.</translation>
    </message>
    <message>
        <source>INSTALL_CHKDIR_TIP</source>
        <translation>Das Spiel ist bereits installiert. Bitte installiere es nicht erneut.</translation>
    </message>
    <message>
        <source>INSTALL_CHKRUN_OK</source>
        <translation>Das Installationsprogramm hat festgestellt, dass die zu installierende Software gerade ausgeführt wird! Bitte beende das Programm vor der Installation.</translation>
    </message>
    <message>
        <source>INSTALL_CUSTOM_DISK_AVAIL</source>
        <translation>Verfügbarer Speicherplatz: %s</translation>
    </message>
    <message>
        <source>INSTALL_CUSTOM_DISK_REQUIRE</source>
        <translation>Benötigter Speicherplatz: %s</translation>
    </message>
    <message>
        <source>INSTALL_CUSTOM_INSTALL</source>
        <translation>Anpassen</translation>
    </message>
    <message>
        <source>INSTALL_CUSTOM_LOCALFILE</source>
        <translation>Ordner auswählen</translation>
    </message>
    <message>
        <source>INSTALL_CUSTOM_LOCALPATH</source>
        <translation>Lokale Dateien</translation>
    </message>
    <message>
        <source>INSTALL_CUSTOM_SELECT</source>
        <translation>Auswählen</translation>
    </message>
    <message>
        <source>INSTALL_DESCRIPTION</source>
        <translation>Orsand Launcher</translation>
    </message>
    <message>
        <source>INSTALL_FAILED_TIPS</source>
        <translation>Installation fehlgeschlagen. Möglicherweise hat deine Antivirensoftware den Vorgang blockiert. Bitte deaktiviere sie vorübergehend und versuche es erneut.</translation>
    </message>
    <message>
        <source>INSTALL_ING_TITLE</source>
        <translation>Wird installiert...</translation>
    </message>
    <message>
        <source>INSTALL_INSTALL</source>
        <translation>Installieren</translation>
    </message>
    <message>
        <source>INSTALL_INSTALLING</source>
        <translation>Wird installiert...</translation>
    </message>
    <message>
        <source>INSTALL_INSTALL_COMPLETE</source>
        <translation>Installation abgeschlossen</translation>
    </message>
    <message>
        <source>INSTALL_LAUNCHER_PROGRESS_RUNNING</source>
        <translation>Das Programm, das du aktualisieren möchtest, wird gerade ausgeführt. Bitte schließe es und versuche es erneut.</translation>
    </message>
    <message>
        <source>INSTALL_LIC_AND</source>
        <translation>und</translation>
    </message>
    <message>
        <source>INSTALL_LIC_PRIVACY</source>
        <translation>Datenschutzrichtlinie</translation>
    </message>
    <message>
        <source>INSTALL_LIC_READ</source>
        <translation>Ich habe gelesen und akzeptiere:</translation>
    </message>
    <message>
        <source>INSTALL_LIC_USER</source>
        <translation>Nutzungsbedingungen</translation>
    </message>
    <message>
        <source>INSTALL_MSGBOX_CANCEL</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>INSTALL_MSGBOX_CONFIRM</source>
        <translation>Bestätigen</translation>
    </message>
    <message>
        <source>INSTALL_MSGBOX_HINT</source>
        <translation>Hinweis</translation>
    </message>
    <message>
        <source>INSTALL_MSGBOX_QUIT</source>
        <translation>Installation beenden?</translation>
    </message>
    <message>
        <source>INSTALL_OPEN</source>
        <translation>Öffnen</translation>
    </message>
    <message>
        <source>INSTALL_OPEN_LAUNCHER</source>
        <translation> Öffnen </translation>
    </message>
    <message>
        <source>INSTALL_PRIVACY_CHECKBOX_TIPS</source>
        <translation>Bitte lies die Bedingungen und bestätige, dass du zustimmst.</translation>
    </message>
    <message>
        <source>INSTALL_RECOVER</source>
        <translation>Neu installieren</translation>
    </message>
    <message>
        <source>INSTALL_RUN_LAUNCHER</source>
        <translation>Wird aktiviert...</translation>
    </message>
    <message>
        <source>INSTALL_UPGRADE</source>
        <translation>Aktualisieren</translation>
    </message>
    <message>
        <source>INSTALL_UPGRADE_COMPLETE</source>
        <translation>Aktualisierung abgeschlossen</translation>
    </message>
    <message>
        <source>INSTALL_UPGRADING</source>
        <translation>Wird aktualisiert...</translation>
    </message>
    <message>
        <source>KVQ_LAUNCHER_APP_NAME</source>
        <translation>Cindrath</translation>
    </message>
    <message>
        <source>REINSTALL</source>
        <translation>Neu installieren</translation>
    </message>
    <message>
        <source>RETRY</source>
        <translation> Wiederholen </translation>
    </message>
    <message>
        <source>SELECT_INSTALL_PATH</source>
        <translation>Installationspfad auswählen</translation>
    </message>
    <message>
        <source>UNINSTALL_BYE</source>
        <translation>TSCHÜSS!</translation>
    </message>
    <message>
        <source>UNINSTALL_CANCEL</source>
        <translation>Später</translation>
    </message>
    <message>
        <source>UNINSTALL_CHKRUN_OK</source>
        <translation>Das Installationsprogramm hat festgestellt, dass die zu deinstallierende Software noch ausgeführt wird! Bitte beende das Programm vor der Deinstallation.</translation>
    </message>
    <message>
        <source>UNINSTALL_DELETE_GAME</source>
        <translation>Spielressourcen löschen</translation>
    </message>
    <message>
        <source>UNINSTALL_DELETE_USERDATA</source>
        <translation>Benutzerdaten löschen</translation>
    </message>
    <message>
        <source>UNINSTALL_DESCRIPTION</source>
        <translation>Behalte ihn für schnellen Spielzugriff und exklusive Plattformvorteile.</translation>
    </message>
    <message>
        <source>UNINSTALL_ED_INFO</source>
        <translation>Bis zum nächsten Mal!</translation>
    </message>
    <message>
        <source>UNINSTALL_ED_TITLE</source>
        <translation>Deinstallation abgeschlossen</translation>
    </message>
    <message>
        <source>UNINSTALL_INFO</source>
        <translation>Ich hatte noch gar keine Gelegenheit, dir alles zu zeigen...</translation>
    </message>
    <message>
        <source>UNINSTALL_ING_INFO</source>
        <translation>Danke für die gemeinsame Zeit... </translation>
    </message>
    <message>
        <source>UNINSTALL_ING_TITLE</source>
        <translation>Wird deinstalliert...</translation>
    </message>
    <message>
        <source>UNINSTALL_LAUNCHER_PROGRESS_RUNNING</source>
        <translation>Das Programm, das du deinstallieren möchtest, wird gerade ausgeführt. Bitte schließe es und versuche es erneut.</translation>
    </message>
    <message>
        <source>UNINSTALL_TITLE</source>
        <translation>Möchtest du %s wirklich deinstallieren?</translation>
    </message>
    <message>
        <source>UNINSTALL_UNINS</source>
        <translation>DEINSTALLIEREN</translation>
    </message>
    <message>
        <source>Cindrath Launcher</source>
        <translation>Cindrath Launcher</translation>
    </message>
    <message>
        <source>Cindrath Launcher Beta</source>
        <translation>Cindrath Launcher Beta</translation>
    </message>
    <message>
        <source>Cindrath Launcher Dev</source>
        <translation>Cindrath Launcher (Entwicklerversion)</translation>
    </message>
    <message>
        <source>Orsand Launcher</source>
        <translation>Orsand Launcher</translation>
    </message>
    <message>
        <source>Orsand Launcher Beta</source>
        <translation>Orsand Launcher Beta</translation>
    </message>
    <message>
        <source>Orsand Launcher Dev</source>
        <translation>Orsand Launcher (Entwicklerversion)</translation>
    </message>
    <message>
        <source>Orsand Launcher CN</source>
        <translation>Orsand Launcher (China)</translation>
    </message>
</context>
</TS>
