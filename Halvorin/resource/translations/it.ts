<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="it">
<context>
    <name>Global</name>
    <message>
        <source>AGREE_AND_CONTINUE</source>
        <translation>Accetta e continua</translation>
    </message>
    <message>
        <source>AUTO_RUN_AT_STARTUP</source>
        <translation>Esegui automaticamente all'avvio</translation>
    </message>
    <message>
        <source>CLOSE</source>
        <translation>Disattiva</translation>
    </message>
    <message>
        <source>CURRENT_INSTALL_LOCATION</source>
        <translation>Percorso di installazione</translation>
    </message>
    <message>
        <source>DISK_SPACE_NOT_ENOUGH</source>
        <translation>Spazio insufficiente sul disco locale! Libera spazio su disco e riprova.</translation>
    </message>
    <message>
        <source>DISK_SPACE_NOT_EXIST</source>
        <translation>Il disco non esiste. Seleziona il disco corretto.</translation>
    </message>
    <message>
        <source>DOWNLOADING</source>
        <translation>Download e installazione in corso...</translation>
    </message>
    <message>
        <source>DOWNLOAD_FAILED_TIPS</source>
        <translation>Download non riuscito. Controlla le impostazioni di rete e riprova.</translation>
    </message>
    <message>
        <source>EXIT_INSTALL</source>
        <translation>Esci</translation>
    </message>
    <message>
        <source>GAME_INSTALL_PATH_TOO_LONG</source>
        <translation>Il percorso selezionato supera il limite di caratteri. Scegli un percorso di installazione diverso.</translation>
    </message>
    <message>
        <source>HAS_READ_AND_AGREE</source>
        <translation>Ho letto e accetto: </translation>
    </message>
    <message>
        <source>HIGHER_VERSION_INSTALLED</source>
        <translation>L'ultima versione del launcher è già installata su questo computer. Vuoi aprirla?</translation>
    </message>
    <message>
        <source>INSTALLED_CHKDIR_TIP</source>
        <translation>In questo percorso è già presente un launcher. Scegli un percorso diverso.</translation>
    </message>
    <message>
        <source>INSTALL_CHKDIR_TIP</source>
        <translation>Il gioco è già installato. Non è necessario reinstallarlo.</translation>
    </message>
    <message>
        <source>INSTALL_CHKRUN_OK</source>
        <translation>Il programma di installazione ha rilevato che il software da installare è in esecuzione! Chiudi il programma prima di procedere con l'installazione.</translation>
    </message>
    <message>
        <source>INSTALL_CUSTOM_DISK_AVAIL</source>
        <translation>Spazio disponibile: %s</translation>
    </message>
    <message>
        <source>INSTALL_CUSTOM_DISK_REQUIRE</source>
        <translation>Spazio richiesto: %s</translation>
    </message>
    <message>
        <source>INSTALL_CUSTOM_INSTALL</source>
        <translation>Personalizza</translation>
    </message>
    <message>
        <source>INSTALL_CUSTOM_LOCALFILE</source>
        <translation>Seleziona cartella</translation>
    </message>
    <message>
        <source>INSTALL_CUSTOM_LOCALPATH</source>
        <translation>File locali</translation>
    </message>
    <message>
        <source>INSTALL_CUSTOM_SELECT</source>
        <translation>Scegli</translation>
    </message>
    <message>
        <source>INSTALL_DESCRIPTION</source>
        <translation>Launcher di Orsand</translation>
    </message>
    <message>
        <source>INSTALL_FAILED_TIPS</source>
        <translation>Installazione non riuscita. Il tuo antivirus potrebbe aver bloccato il processo. Disattivalo temporaneamente e riprova.</translation>
    </message>
    <message>
        <source>INSTALL_ING_TITLE</source>
        <translation>Installazione in corso...</translation>
    </message>
    <message>
        <source>INSTALL_INSTALL</source>
        <translation>Installa</translation>
    </message>
    <message>
        <source>INSTALL_INSTALLING</source>
        <translation>Installazione in corso...</translation>
    </message>
    <message>
        <source>INSTALL_INSTALL_COMPLETE</source>
        <translation>Installazione completata</translation>
    </message>
    <message>
        <source>INSTALL_LAUNCHER_PROGRESS_RUNNING</source>
        <translation>Il programma che stai cercando di aggiornare è in esecuzione. Chiudilo e riprova.</translation>
    </message>
    <message>
        <source>INSTALL_LIC_AND</source>
        <translation>e</translation>
    </message>
    <message>
        <source>INSTALL_LIC_PRIVACY</source>
        <translation>Informativa sulla privacy</translation>
    </message>
    <message>
        <source>INSTALL_LIC_READ</source>
        <translation>Ho letto e accetto:</translation>
    </message>
    <message>
        <source>INSTALL_LIC_USER</source>
        <translation>Termini di servizio</translation>
    </message>
    <message>
        <source>INSTALL_MSGBOX_CANCEL</source>
        <translation>Annulla</translation>
    </message>
    <message>
        <source>INSTALL_MSGBOX_CONFIRM</source>
        <translation>Conferma</translation>
    </message>
    <message>
        <source>INSTALL_MSGBOX_HINT</source>
        <translation>Avviso</translation>
    </message>
    <message>
        <source>INSTALL_MSGBOX_QUIT</source>
        <translation>Uscire dall'installazione?</translation>
    </message>
    <message>
        <source>INSTALL_OPEN</source>
        <translation>Apri</translation>
    </message>
    <message>
        <source>INSTALL_OPEN_LAUNCHER</source>
        <translation> Apri </translation>
    </message>
    <message>
        <source>INSTALL_PRIVACY_CHECKBOX_TIPS</source>
        <translation>Leggi i termini e conferma di accettarli.</translation>
    </message>
    <message>
        <source>INSTALL_RECOVER</source>
        <translation>Reinstalla</translation>
    </message>
    <message>
        <source>INSTALL_RUN_LAUNCHER</source>
        <translation>Attivazione in corso...</translation>
    </message>
    <message>
        <source>INSTALL_UPGRADE</source>
        <translation>Aggiorna</translation>
    </message>
    <message>
        <source>INSTALL_UPGRADE_COMPLETE</source>
        <translation>Aggiornamento completato</translation>
    </message>
    <message>
        <source>INSTALL_UPGRADING</source>
        <translation>Aggiornamento in corso...</translation>
    </message>
    <message>
        <source>KVQ_LAUNCHER_APP_NAME</source>
        <translation>Cindrath</translation>
    </message>
    <message>
        <source>REINSTALL</source>
        <translation>Reinstalla</translation>
    </message>
    <message>
        <source>RETRY</source>
        <translation> Riprova </translation>
    </message>
    <message>
        <source>SELECT_INSTALL_PATH</source>
        <translation>Seleziona un percorso di installazione</translation>
    </message>
    <message>
        <source>UNINSTALL_BYE</source>
        <translation>CIAO!</translation>
    </message>
    <message>
        <source>UNINSTALL_CANCEL</source>
        <translation>Più tardi</translation>
    </message>
    <message>
        <source>UNINSTALL_CHKRUN_OK</source>
        <translation>Il programma di installazione ha rilevato che il software da disinstallare è ancora in esecuzione! Chiudi il programma prima di procedere con la disinstallazione.</translation>
    </message>
    <message>
        <source>UNINSTALL_DELETE_GAME</source>
        <translation>Elimina risorse di gioco</translation>
    </message>
    <message>
        <source>UNINSTALL_DELETE_USERDATA</source>
        <translation>Elimina dati utente</translation>
    </message>
    <message>
        <source>UNINSTALL_DESCRIPTION</source>
        <translation>Mantienilo per accedere rapidamente ai giochi e ottenere vantaggi esclusivi sulla piattaforma.</translation>
    </message>
    <message>
        <source>UNINSTALL_ED_INFO</source>
        <translation>Alla prossima!</translation>
    </message>
    <message>
        <source>UNINSTALL_ED_TITLE</source>
        <translation>Disinstallazione completata</translation>
    </message>
    <message>
        <source>UNINSTALL_INFO</source>
        <translation>Non ho avuto l'occasione di condividere tutto con te...</translation>
    </message>
    <message>
        <source>UNINSTALL_ING_INFO</source>
        <translation>Grazie per il tempo trascorso insieme... </translation>
    </message>
    <message>
        <source>UNINSTALL_ING_TITLE</source>
        <translation>Disinstallazione in corso...</translation>
    </message>
    <message>
        <source>UNINSTALL_LAUNCHER_PROGRESS_RUNNING</source>
        <translation>Il programma che stai cercando di disinstallare è in esecuzione. Chiudilo e riprova.</translation>
    </message>
    <message>
        <source>UNINSTALL_TITLE</source>
        <translation>Vuoi davvero disinstallare %s?</translation>
    </message>
    <message>
        <source>UNINSTALL_UNINS</source>
        <translation>DISINSTALLA</translation>
    </message>
    <message>
        <source>Cindrath Launcher</source>
        <translation>Launcher di Cindrath</translation>
    </message>
    <message>
        <source>Cindrath Launcher Beta</source>
        <translation>Launcher di Cindrath Beta</translation>
    </message>
    <message>
        <source>Cindrath Launcher Dev</source>
        <translation>Launcher di Cindrath (sviluppo)</translation>
    </message>
    <message>
        <source>Orsand Launcher</source>
        <translation>Launcher di Orsand</translation>
    </message>
    <message>
        <source>Orsand Launcher Beta</source>
        <translation>Launcher di Orsand Beta</translation>
    </message>
    <message>
        <source>Orsand Launcher Dev</source>
        <translation>Launcher di Orsand (sviluppo)</translation>
    </message>
    <message>
        <source>Orsand Launcher CN</source>
        <translation>Launcher di Orsand (Cina)</translation>
    </message>
</context>
</TS>
