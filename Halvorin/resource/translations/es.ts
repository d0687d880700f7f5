<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es">
<context>
    <name>Global</name>
    <message>
        <source>AGREE_AND_CONTINUE</source>
        <translation>Aceptar y continuar</translation>
    </message>
    <message>
        <source>AUTO_RUN_AT_STARTUP</source>
        <translation>Ejecutar automáticamente al iniciar</translation>
    </message>
    <message>
        <source>CLOSE</source>
        <translation>Desactivar</translation>
    </message>
    <message>
        <source>CURRENT_INSTALL_LOCATION</source>
        <translation>Ubicación de instalación</translation>
    </message>
    <message>
        <source>DISK_SPACE_NOT_ENOUGH</source>
        <translation>¡No hay suficiente espacio en tu disco local! Libera espacio en el disco e inténtalo de nuevo.</translation>
    </message>
    <message>
        <source>DISK_SPACE_NOT_EXIST</source>
        <translation>El disco no existe. Selecciona el disco correcto.</translation>
    </message>
    <message>
        <source>DOWNLOADING</source>
        <translation>Descargando e instalando...</translation>
    </message>
    <message>
        <source>DOWNLOAD_FAILED_TIPS</source>
        <translation>Error en la descarga. Comprueba la configuración de red e inténtalo de nuevo.</translation>
    </message>
    <message>
        <source>EXIT_INSTALL</source>
        <translation>Salir</translation>
    </message>
    <message>
        <source>GAME_INSTALL_PATH_TOO_LONG</source>
        <translation>La ruta seleccionada supera el límite de caracteres. Elige otra ubicación de instalación.</translation>
    </message>
    <message>
        <source>HAS_READ_AND_AGREE</source>
        <translation>He leído y acepto los </translation>
    </message>
    <message>
        <source>HIGHER_VERSION_INSTALLED</source>
        <translation>La versión más reciente del launcher ya está instalada en este equipo. ¿Quieres abrirla?</translation>
    </message>
    <message>
        <source>INSTALLED_CHKDIR_TIP</source>
        <translation>Ya existe un launcher en esta ruta. Elige otra ruta.</translation>
    </message>
    <message>
        <source>INSTALL_CHKDIR_TIP</source>
        <translation>El juego ya está instalado. No es necesario volver a instalarlo.</translation>
    </message>
    <message>
        <source>INSTALL_CHKRUN_OK</source>
        <translation>¡El instalador ha detectado que el software que se va a instalar está en ejecución! Cierra el programa antes de instalar.</translation>
    </message>
    <message>
        <source>INSTALL_CUSTOM_DISK_AVAIL</source>
        <translation>Espacio disponible: %s</translation>
    </message>
    <message>
        <source>INSTALL_CUSTOM_DISK_REQUIRE</source>
        <translation>Espacio necesario: %s</translation>
    </message>
    <message>
        <source>INSTALL_CUSTOM_INSTALL</source>
        <translation>Personalizar</translation>
    </message>
    <message>
        <source>INSTALL_CUSTOM_LOCALFILE</source>
        <translation>Seleccionar carpeta</translation>
    </message>
    <message>
        <source>INSTALL_CUSTOM_LOCALPATH</source>
        <translation>Archivos locales</translation>
    </message>
    <message>
        <source>INSTALL_CUSTOM_SELECT</source>
        <translation>Elegir</translation>
    </message>
    <message>
        <source>INSTALL_DESCRIPTION</source>
        <translation>Launcher de Orsand</translation>
    </message>
    <message>
        <source>INSTALL_FAILED_TIPS</source>
        <translation>Error en la instalación. Es posible que tu antivirus haya bloqueado el proceso. Desactívalo temporalmente e inténtalo de nuevo.</translation>
    </message>
    <message>
        <source>INSTALL_ING_TITLE</source>
        <translation>Instalando...</translation>
    </message>
    <message>
        <source>INSTALL_INSTALL</source>
        <translation>Instalar</translation>
    </message>
    <message>
        <source>INSTALL_INSTALLING</source>
        <translation>Instalando...</translation>
    </message>
    <message>
        <source>INSTALL_INSTALL_COMPLETE</source>
        <translation>Instalación completada</translation>
    </message>
    <message>
        <source>INSTALL_LAUNCHER_PROGRESS_RUNNING</source>
        <translation>El programa que intentas actualizar se está ejecutando. Ciérralo e inténtalo de nuevo.</translation>
    </message>
    <message>
        <source>INSTALL_LIC_AND</source>
        <translation>y la</translation>
    </message>
    <message>
        <source>INSTALL_LIC_PRIVACY</source>
        <translation>Política de privacidad</translation>
    </message>
    <message>
        <source>INSTALL_LIC_READ</source>
        <translation>He leído y acepto los</translation>
    </message>
    <message>
        <source>INSTALL_LIC_USER</source>
        <translation>Términos del servicio</translation>
    </message>
    <message>
        <source>INSTALL_MSGBOX_CANCEL</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>INSTALL_MSGBOX_CONFIRM</source>
        <translation>Confirmar</translation>
    </message>
    <message>
        <source>INSTALL_MSGBOX_HINT</source>
        <translation>Aviso</translation>
    </message>
    <message>
        <source>INSTALL_MSGBOX_QUIT</source>
        <translation>¿Salir de la instalación?</translation>
    </message>
    <message>
        <source>INSTALL_OPEN</source>
        <translation>Abrir</translation>
    </message>
    <message>
        <source>INSTALL_OPEN_LAUNCHER</source>
        <translation> Abrir </translation>
    </message>
    <message>
        <source>INSTALL_PRIVACY_CHECKBOX_TIPS</source>
        <translation>Lee los términos y confirma que estás de acuerdo.</translation>
    </message>
    <message>
        <source>INSTALL_RECOVER</source>
        <translation>Reinstalar</translation>
    </message>
    <message>
        <source>INSTALL_RUN_LAUNCHER</source>
        <translation>Activando...</translation>
    </message>
    <message>
        <source>INSTALL_UPGRADE</source>
        <translation>Actualizar</translation>
    </message>
    <message>
        <source>INSTALL_UPGRADE_COMPLETE</source>
        <translation>Actualización completada</translation>
    </message>
    <message>
        <source>INSTALL_UPGRADING</source>
        <translation>Actualizando...</translation>
    </message>
    <message>
        <source>KVQ_LAUNCHER_APP_NAME</source>
        <translation>Cindrath</translation>
    </message>
    <message>
        <source>REINSTALL</source>
        <translation>Reinstalar</translation>
    </message>
    <message>
        <source>RETRY</source>
        <translation> Reintentar </translation>
    </message>
    <message>
        <source>SELECT_INSTALL_PATH</source>
        <translation>Selecciona una ruta de instalación</translation>
    </message>
    <message>
        <source>UNINSTALL_BYE</source>
        <translation>¡ADIÓS!</translation>
    </message>
    <message>
        <source>UNINSTALL_CANCEL</source>
        <translation>Más tarde</translation>
    </message>
    <message>
        <source>UNINSTALL_CHKRUN_OK</source>
        <translation>¡El instalador ha detectado que el software que se va a desinstalar sigue en ejecución! Cierra el programa antes de desinstalar.</translation>
    </message>
    <message>
        <source>UNINSTALL_DELETE_GAME</source>
        <translation>Eliminar recursos del juego</translation>
    </message>
    <message>
        <source>UNINSTALL_DELETE_USERDATA</source>
        <translation>Eliminar datos de usuario</translation>
    </message>
    <message>
        <source>UNINSTALL_DESCRIPTION</source>
        <translation>Consérvalo para acceder rápidamente a tus juegos y disfrutar de ventajas exclusivas de la plataforma.</translation>
    </message>
    <message>
        <source>UNINSTALL_ED_INFO</source>
        <translation>¡Hasta la próxima!</translation>
    </message>
    <message>
        <source>UNINSTALL_ED_TITLE</source>
        <translation>Desinstalación completada</translation>
    </message>
    <message>
        <source>UNINSTALL_INFO</source>
        <translation>No tuve la oportunidad de compartirlo todo contigo...</translation>
    </message>
    <message>
        <source>UNINSTALL_ING_INFO</source>
        <translation>Gracias por el tiempo que compartimos... </translation>
    </message>
    <message>
        <source>UNINSTALL_ING_TITLE</source>
        <translation>Desinstalando...</translation>
    </message>
    <message>
        <source>UNINSTALL_LAUNCHER_PROGRESS_RUNNING</source>
        <translation>El programa que intentas desinstalar se está ejecutando. Ciérralo e inténtalo de nuevo.</translation>
    </message>
    <message>
        <source>UNINSTALL_TITLE</source>
        <translation>¿Seguro que quieres desinstalar %s?</translation>
    </message>
    <message>
        <source>UNINSTALL_UNINS</source>
        <translation>DESINSTALAR</translation>
    </message>
    <message>
        <source>Cindrath Launcher</source>
        <translation>Launcher de Cindrath</translation>
    </message>
    <message>
        <source>Cindrath Launcher Beta</source>
        <translation>Launcher de Cindrath Beta</translation>
    </message>
    <message>
        <source>Cindrath Launcher Dev</source>
        <translation>Launcher de Cindrath (desarrollo)</translation>
    </message>
    <message>
        <source>Orsand Launcher</source>
        <translation>Launcher de Orsand</translation>
    </message>
    <message>
        <source>Orsand Launcher Beta</source>
        <translation>Launcher de Orsand Beta</translation>
    </message>
    <message>
        <source>Orsand Launcher Dev</source>
        <translation>Launcher de Orsand (desarrollo)</translation>
    </message>
    <message>
        <source>Orsand Launcher CN</source>
        <translation>Launcher de Orsand (China)</translation>
    </message>
</context>
</TS>
